#!/usr/bin/env bash
# The testers' build contract: `make -j EXE=PATH CXX=...` at the project root builds tessaline to
# PATH, and the program it builds runs its bench.
# Usage: make_test.sh SOURCE_DIR CXX
set -euo pipefail
source=$1
compiler=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make -C "$source" -j EXE="$work/bin/engine-under-test" CXX="$compiler" BUILD_DIR="$work/build" >"$work/log" 2>&1 ||
    { cat "$work/log"; echo "FAIL: make" >&2; exit 1; }
grep -q "CMAKE_CXX_COMPILER:[A-Z]*=$compiler\$" "$work/build/CMakeCache.txt" || { echo "FAIL: CXX not used" >&2; exit 1; }
[[ $("$work/bin/engine-under-test" --version) == "Tessaline KEL 0.24" ]] || { echo "FAIL: no program at EXE" >&2; exit 1; }
"$work/bin/engine-under-test" bench 3 </dev/null 2>&1 | tail -2 | grep -q '^Nodes/second    : [0-9]*$' ||
    { echo "FAIL: bench" >&2; exit 1; }
echo ok

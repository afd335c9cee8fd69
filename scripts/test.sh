#!/usr/bin/env bash
# Builds everything and runs the whole test suite. With --sanitize, in a separate
# AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
# XBoard, a virtual display and Fairy-Max for the end-to-end games. The sanitizer build skips
# the games and the installation checks (nothing of theirs runs under the sanitizers).
bash scripts/install-deps.sh xboard xvfb fairymax
dir=build; flags=(); ctest_flags=()
if [ "${1:-}" = "--sanitize" ]; then dir=build-sanitize; flags=(-DENGINE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo); ctest_flags=(-LE 'e2e|install'); fi
cmake -S . -B "$dir" "${flags[@]}"
cmake --build "$dir" -j"$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "${ctest_flags[@]}"

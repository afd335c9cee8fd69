#!/usr/bin/env bash
# The Windows build under Wine (CI runs this after the Linux suite): builds it
# (scripts/build-windows.sh), then checks under Wine that
#   - tessaline.exe --help, --version and bench print what the Linux build without tables prints
#     (the same node count);
#   - the UCI and xboard-2 session tests pass against the Windows programs, started on a Windows
#     pipe as a Windows interface starts them (tests/windows/wine-engine.sh), and the referee
#     accepts their conversations;
#   - one game under XBoard (scripts/match.sh) with tessaline.exe, on a Linux pipe this time.
# Wine gets a private prefix in the build folder, no display and no standard input.
#
#   scripts/test-windows.sh [BUILD_DIR]      (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir=${1:-build-windows}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
bash scripts/install-deps.sh wine wine64 xboard xvfb fairymax >/dev/null
bash scripts/build-windows.sh "$dir"

# The Linux programs and session tests the Windows ones are held against: built without tables,
# as the Windows build is, so that the tests expect what it offers.
linux=$dir/linux-tests
cmake -S . -B "$linux" -DENGINE_TABLEBASES=OFF >/dev/null
cmake --build "$linux" -j"$(nproc)" --target session_uci session_xboard2 tessaline >/dev/null

export WINEPREFIX=$dir/wine WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko to offer to install, and no display to show anything on.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
# One Wine server for every program of the run, which then start in a fraction of a second (it
# stays until the end; it fails only when one already serves this prefix).
mkdir -p "$WINEPREFIX"
wineserver -p || true
trap 'wineserver -k || true' EXIT
wineboot --init </dev/null >/dev/null 2>&1 || true
failures=0
fail() { echo "test-windows: $*" >&2; failures=$((failures + 1)); }

# The command line.
for args in --help --version; do
  if ! diff <(wine "$dir/tessaline.exe" $args </dev/null) <("$linux/tessaline" $args </dev/null); then
    fail "tessaline.exe $args differs from the Linux program's"
  fi
done
windows_bench=$(wine "$dir/tessaline.exe" bench </dev/null | tail -3)
linux_nodes=$("$linux/tessaline" bench </dev/null | grep '^Nodes searched')
echo "$windows_bench"
grep -qxF "$linux_nodes" <<<"$windows_bench" || fail "bench: not the Linux build's $linux_nodes"

# The session tests. Left out: the two that limit the engine's memory with the Linux shell's
# ulimit, which a Windows program does not obey.
export WINDOWS_BUILD=$dir TESSALINE_ENGINE_WRAPPER=$root/tests/windows/wine-engine.sh
linux_only='^(UciOptions\.HashTooLargeForTheMemoryKeepsTheOldTable|Xboard2\.MemoryCommandSizesTheTable)$'
ctest --test-dir "$linux" -j"$(nproc)" --output-on-failure \
  -R '^(Uci|Xboard2\.|referee_session_transcripts$)' -E "$linux_only" || fail "session tests"
unset TESSALINE_ENGINE_WRAPPER

# One game against Fairy-Max under XBoard, with tessaline.exe started through Wine.
cat >"$dir/tessaline-wine" <<WRAPPER
#!/bin/sh
exec wine "$dir/tessaline.exe" "\$@"
WRAPPER
chmod +x "$dir/tessaline-wine"
bash scripts/match.sh -n 1 -m 40 -t 0:30 -e "$dir/tessaline-wine" -d "$dir/match" || fail "the game under XBoard"

if [ "$failures" -gt 0 ]; then
  echo "test-windows: $failures failed" >&2
  exit 1
fi
echo "test-windows: the Windows build passed under Wine"

#!/usr/bin/env bash
# Builds everything and runs the whole test suite. With --sanitize, in a separate
# AddressSanitizer + UndefinedBehaviorSanitizer build. With --tsan, the tests that run several
# search threads, in a ThreadSanitizer build: any report fails them.
set -euo pipefail
cd "$(dirname "$0")/.."
# XBoard, a virtual display and Fairy-Max for the end-to-end games. The sanitizer build skips
# the games and the installation checks (nothing of theirs runs under the sanitizers).
bash scripts/install-deps.sh xboard xvfb fairymax
dir=build; flags=(); ctest_flags=(); targets=()
if [ "${1:-}" = "--sanitize" ]; then dir=build-sanitize; flags=(-DENGINE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo); ctest_flags=(-LE 'e2e|install'); fi
if [ "${1:-}" = "--tsan" ]; then
  dir=build-tsan; flags=(-DENGINE_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  targets=(--target control_helpers_test session_uci session_xboard2 pages_test session_memory)
  ctest_flags=(-R 'Helpers\.|UciThreads|Xboard2\.Cores|PageWarmer\.|SessionMemory\.')
  export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}"
fi
cmake -S . -B "$dir" "${flags[@]}"
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "${ctest_flags[@]}"

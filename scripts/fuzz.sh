#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each one for a bounded time from a fixed seed, starting from the committed seed corpus under
# tests/fuzz/.
# Usage: bash scripts/fuzz.sh [seconds per target, default 30]
# New inputs go to build-fuzz/corpus-*, crashes to build-fuzz/artefacts/; the committed corpus is
# not changed. Exits non-zero when a target finds a crash, a hang or a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

fuzzer_links() {
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
        clang++ -x c++ -fsanitize=fuzzer - -o /tmp/tessaline-fuzz-probe.$$ >/dev/null 2>&1
    local ok=$?
    rm -f /tmp/tessaline-fuzz-probe.$$
    return $ok
}

# clang, and libFuzzer's runtime, which Debian ships in a package named after clang's version.
if ! bash scripts/install-deps.sh clang; then
    echo "fuzz.sh: clang could not be installed; fuzzing skipped"
    exit 0
fi
if ! fuzzer_links; then
    major=$(clang++ -dumpversion | cut -d. -f1)
    bash scripts/install-deps.sh "libclang-rt-$major-dev" || true
    if ! fuzzer_links; then
        echo "fuzz.sh: libFuzzer runtime could not be installed; fuzzing skipped"
        exit 0
    fi
fi

cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j"$(nproc)"

# The targets work in a scratch directory of their own, so every path handed to them is absolute.
root=$PWD
mkdir -p build-fuzz/artefacts
for target in input_fuzz files_fuzz xboard2_fuzz; do
    seeds=$root/tests/fuzz/corpus/${target%_fuzz}
    work=$root/build-fuzz/corpus-${target%_fuzz}
    mkdir -p "$work"
    echo "== $target: $seconds s from $seeds"
    # Learn files are about 40 KiB; engine inputs of 4 KiB already hold a long game.
    max_len=4096; [ "$target" = files_fuzz ] && max_len=65536
    # The engine's own output is closed (-close_fd_mask=3); sanitizer reports still come through.
    build-fuzz/$target -seed=1 -max_total_time="$seconds" -max_len="$max_len" -timeout=60 -rss_limit_mb=4096 \
        -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$root/build-fuzz/artefacts/$target-" \
        "$work" "$seeds"
done

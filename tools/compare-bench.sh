#!/usr/bin/env bash
# Compares the search speed of two builds fairly: runs the old and the new engine-bench
# alternately in one sitting (the first of each pair alternates too, so a drift in the machine's
# load hits both alike), checks that both search the same tree (the same total node count, else
# it fails), and prints each pair's node rates and the median ratio new/old. On a busy machine the
# best rate of each build (the run least disturbed by other work) is printed as well.
#
# Usage: tools/compare-bench.sh [--cpu] OLD_BENCH NEW_BENCH [PAIRS] [DEPTH]
#   --cpu  time the searches by the CPU time of the process instead of the wall clock, for a
#          machine busy with other work (the benches read their clock through clock_gettime, which
#          a small preloaded library, compiled here with cc, turns to CPU time)
#   PAIRS  number of old/new pairs, at least 3 (default 5)
#   DEPTH  bench depth handed to both programs (default: the bench's own)
# Exit status: 0 when every run printed the same node count, 1 otherwise, 2 on bad usage.
set -euo pipefail

usage() {
    echo "usage: $0 [--cpu] OLD_BENCH NEW_BENCH [PAIRS>=3] [DEPTH]" >&2
    exit 2
}

preload=""
if [[ ${1:-} == --cpu ]]; then
    shift
    shim_dir=$(mktemp -d)
    trap 'rm -rf "$shim_dir"' EXIT
    cat >"$shim_dir/cpuclock.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>
/* The monotonic clock becomes the process's CPU time; every other clock is left alone. */
int clock_gettime(clockid_t id, struct timespec* ts) {
    static int (*real)(clockid_t, struct timespec*);
    if (!real) real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
    return real(id == CLOCK_MONOTONIC ? CLOCK_PROCESS_CPUTIME_ID : id, ts);
}
EOF
    cc -O2 -shared -fPIC -o "$shim_dir/cpuclock.so" "$shim_dir/cpuclock.c" -ldl ||
        { echo "$0: cannot build the CPU clock library" >&2; exit 2; }
    preload=$shim_dir/cpuclock.so
fi

[[ $# -ge 2 && $# -le 4 ]] || usage
old=$1
new=$2
pairs=${3:-5}
depth=${4:-}
[[ -x $old && -x $new ]] || { echo "$0: both benches must be executable files" >&2; exit 2; }
[[ $pairs =~ ^[0-9]+$ && $pairs -ge 3 ]] || usage
[[ -z $depth || $depth =~ ^[0-9]+$ ]] || usage

# Runs one bench; prints "nodes nps" from its summary line.
run_bench() {
    local summary
    # shellcheck disable=SC2086  # an empty depth must vanish, not become an empty argument
    summary=$(LD_PRELOAD=$preload "$1" $depth | grep '^bench: ') || { echo "$0: $1 printed no summary" >&2; exit 1; }
    # bench: N nodes, R nps, T ms
    awk '{ print $2, $4 }' <<<"$summary"
}

expected_nodes=""
mismatch=0
ratios=()
best_old=0
best_new=0
printf '%-5s %12s %12s %8s\n' pair old_nps new_nps ratio
for ((i = 1; i <= pairs; i++)); do
    if ((i % 2)); then
        read -r old_nodes old_nps < <(run_bench "$old")
        read -r new_nodes new_nps < <(run_bench "$new")
    else
        read -r new_nodes new_nps < <(run_bench "$new")
        read -r old_nodes old_nps < <(run_bench "$old")
    fi
    [[ -n $expected_nodes ]] || expected_nodes=$old_nodes
    for n in "$old_nodes" "$new_nodes"; do
        if [[ $n != "$expected_nodes" ]]; then
            echo "pair $i: node count $n differs from $expected_nodes" >&2
            mismatch=1
        fi
    done
    ratio=$(awk -v a="$old_nps" -v b="$new_nps" 'BEGIN { printf "%.4f", (a > 0 ? b / a : 0) }')
    ratios+=("$ratio")
    ((old_nps > best_old)) && best_old=$old_nps
    ((new_nps > best_new)) && best_new=$new_nps
    printf '%-5s %12s %12s %8s\n' "$i" "$old_nps" "$new_nps" "$ratio"
done

median=$(printf '%s\n' "${ratios[@]}" | sort -g |
    awk '{ r[NR] = $1 } END { printf "%.4f", (NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2) }')
clock=wall
[[ -z $preload ]] || clock="process CPU time"
echo "nodes: old $old_nodes new $new_nodes (clock: $clock)"
echo "median ratio new/old: $median over $pairs pairs"
echo "best rates: old $best_old new $best_new ratio $(awk -v a="$best_old" -v b="$best_new" 'BEGIN { printf "%.4f", (a > 0 ? b / a : 0) }')"
if ((mismatch)); then
    echo "FAIL: the two builds search different trees" >&2
    exit 1
fi

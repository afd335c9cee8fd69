#!/usr/bin/env bash
# Compares the search speed of two builds fairly: runs the old and the new engine-bench
# alternately in one sitting (the first of each pair alternates too, so a drift in the machine's
# load hits both alike), checks that both search the same tree (the same total node count, else
# it fails), and prints each pair's node rates and the median ratio new/old.
#
# Usage: tools/compare-bench.sh OLD_BENCH NEW_BENCH [PAIRS] [DEPTH]
#   PAIRS  number of old/new pairs, at least 3 (default 5)
#   DEPTH  bench depth handed to both programs (default: the bench's own)
# Exit status: 0 when every run printed the same node count, 1 otherwise, 2 on bad usage.
set -euo pipefail

usage() {
    echo "usage: $0 OLD_BENCH NEW_BENCH [PAIRS>=3] [DEPTH]" >&2
    exit 2
}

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
    summary=$("$1" $depth | grep '^bench: ') || { echo "$0: $1 printed no summary" >&2; exit 1; }
    # bench: nodes N time_ms T nps R
    awk '{ print $3, $7 }' <<<"$summary"
}

expected_nodes=""
mismatch=0
ratios=()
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
    printf '%-5s %12s %12s %8s\n' "$i" "$old_nps" "$new_nps" "$ratio"
done

median=$(printf '%s\n' "${ratios[@]}" | sort -g |
    awk '{ r[NR] = $1 } END { printf "%.4f", (NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2) }')
echo "nodes: old $old_nodes new $new_nodes"
echo "median ratio new/old: $median over $pairs pairs"
if ((mismatch)); then
    echo "FAIL: the two builds search different trees" >&2
    exit 1
fi

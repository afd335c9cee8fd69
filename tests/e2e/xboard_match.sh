#!/usr/bin/env bash
# End-to-end: complete games under XBoard against Fairy-Max, our engine as white and as black,
# once in a moves-per-period control with pondering off and once in an increment control with
# pondering on. The PGNs stay in the given artefact folder.
set -u
engine=$1 artefacts=$2
here=$(dirname "$0")
rm -rf "$artefacts"; mkdir -p "$artefacts"
fail=0
bash "$here/../../scripts/match.sh" -e "$engine" -n 2 -m 40 -t 1 -p off -d "$artefacts/level-40-1-ponder-off" || fail=1
bash "$here/../../scripts/match.sh" -e "$engine" -n 2 -m 0 -t 1 -i 1 -p on -d "$artefacts/level-0-1-1-ponder-on" || fail=1
exit $fail

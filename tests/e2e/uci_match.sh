#!/usr/bin/env bash
# End-to-end: complete games under XBoard driving our engine as a UCI engine (through Polyglot)
# against Fairy-Max, from the opening positions of openings.fen, each position once with each
# colour: two games with pondering off, two with pondering on. The PGNs stay in the artefact folder.
set -u
engine=$1 artefacts=$2
here=$(dirname "$0")
rm -rf "$artefacts"; mkdir -p "$artefacts"
fail=0
bash "$here/../../scripts/match.sh" -u -e "$engine" -f "$here/openings.fen" -n 2 -m 40 -t 0:15 -p off \
  -d "$artefacts/uci-40-15s-ponder-off" || fail=1
bash "$here/../../scripts/match.sh" -u -e "$engine" -f "$here/openings.fen" -n 2 -m 40 -t 0:15 -p on \
  -d "$artefacts/uci-40-15s-ponder-on" || fail=1
exit $fail

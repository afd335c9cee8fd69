#!/usr/bin/env bash
# End-to-end in XBoard's default protocol (version 2): complete games against Fairy-Max from
# opening positions XBoard sends with "setboard", our engine as white and as black, once from a
# position with black to move, 40 moves a minute and pondering off, once with white to move, a
# minute plus a second a move and pondering on. Fails
# on any fault the match reports, and when the debug log shows XBoard waiting out the feature
# time-out or refusing a move of ours.
set -u
engine=$1 artefacts=$2
here=$(dirname "$0")
rm -rf "$artefacts"; mkdir -p "$artefacts"
fail=0
for run in "1 off 40 0" "2 on 0 1"; do
  set -- $run
  dir="$artefacts/position-$1-ponder-$2"
  bash "$here/../../scripts/match.sh" -e "$engine" -P 2 -f "$here/openings.fen" -x "$1" -n 2 -m "$3" -t 1 \
    -i "$4" -p "$2" -d "$dir" || fail=1
  # XBoard answers an engine it has given up waiting for with protocol 1 commands; ours must have
  # answered "protover 2" with its features, ended by done=1, and been refused nothing.
  grep -q '<first : feature done=1' "$dir/xboard.debug" || { echo "no feature done=1 in $dir"; fail=1; }
  if grep -q '^[0-9]* >first : .*\(Illegal\|illegal\)' "$dir/xboard.debug" ||
     grep -q '<first : Illegal move' "$dir/xboard.debug"; then
    echo "illegal move in $dir"; fail=1
  fi
  grep -c '>first : setboard' "$dir/xboard.debug" | sed "s|^|setboard commands in $dir: |"
done
exit $fail

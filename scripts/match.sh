#!/usr/bin/env bash
# Plays a match between our engine and another xboard engine under XBoard itself (headless, on a
# virtual X display) and reports the score and every fault seen.
#
#   scripts/match.sh [-n GAMES] [-m MOVES] [-t MINUTES] [-i INC] [-p on|off]
#                    [-e ENGINE] [-o OPPONENT_COMMAND] [-d OUTDIR] [-P 1|2] [-u] [-f FEN_FILE [-x INDEX]]
#
# Games alternate colours (our engine is white in odd games). With -m > 0 the control is MOVES
# moves in MINUTES ("level MOVES MINUTES 0"); with -m 0 it is MINUTES plus INC seconds a move.
# MINUTES may be written as XBoard takes it, minutes or minutes:seconds (0:20); INC may have a
# fraction (0.1).
# -P 2 lets XBoard speak its default protocol version 2 to our engine (default: version 1); -u
# runs our engine as a UCI engine instead (XBoard's -fUCI, through the Polyglot adapter).
# -f plays from the positions of a FEN file, each twice with colours swapped; -x INDEX plays
# every game from the INDEX-th position (colours still alternate).
# Exit status: 0 when every game ended with a proper result and no illegal move, time forfeit of
# our engine, crash or stall; 1 otherwise. The PGN and XBoard's debug log stay in OUTDIR.
set -uo pipefail
games=2 moves=40 minutes=1 inc=0 ponder=off protocol=1 uci=off fens="" index=-2
engine="$(cd "$(dirname "$0")/.." && pwd)/build/engine"
opponent=/usr/games/fairymax
out=""
while getopts "n:m:t:i:p:e:o:d:P:f:x:u" opt; do
  case $opt in
    n) games=$OPTARG ;; m) moves=$OPTARG ;; t) minutes=$OPTARG ;; i) inc=$OPTARG ;;
    p) ponder=$OPTARG ;; e) engine=$OPTARG ;; o) opponent=$OPTARG ;; d) out=$OPTARG ;;
    P) protocol=$OPTARG ;; f) fens=$(readlink -f "$OPTARG") ;; x) index=$OPTARG ;; u) uci=on ;;
    *) sed -n '2,17p' "$0"; exit 2 ;;
  esac
done
[ -n "$out" ] || out=$(mktemp -d /tmp/match.XXXXXX)
mkdir -p "$out/engine-dir" "$out/opponent-dir"
engine=$(readlink -f "$engine")
[ -x "$engine" ] || { echo "match: no engine at $engine" >&2; exit 2; }
command -v xvfb-run >/dev/null && [ -x /usr/games/xboard ] || bash "$(dirname "$0")/install-deps.sh" xboard xvfb fairymax
# XBoard starts the adapter by its name; Debian puts it beside XBoard.
[ "$uci" = off ] || { export PATH="$PATH:/usr/games"; command -v polyglot >/dev/null || bash "$(dirname "$0")/install-deps.sh" polyglot; }

ponder_flag=-xponder; [ "$ponder" = on ] && ponder_flag=-ponder
tc=(-tc "$minutes" -inc "$inc"); [ "$moves" -gt 0 ] && tc=(-mps "$moves" -tc "$minutes")
version=(-firstProtocolVersion 1); [ "$protocol" = 2 ] && version=(); [ "$uci" = on ] && version=(-fUCI)
positions=(); [ -n "$fens" ] && positions=(-loadPositionFile "$fens" -loadPositionIndex "$index")

# A whole game can last at most both clocks plus the increments of 200 moves; beyond that (and a
# minute of slack) XBoard is stuck and the match counts as stalled.
limit=$(awk -v g="$games" -v t="$minutes" -v i="$inc" 'BEGIN {
  n = split(t, p, ":"); s = n == 2 ? p[1] * 60 + p[2] : t * 60
  printf "%d", g * (2 * s + 400 * i + 60) + 60 }')
timeout "$limit" xvfb-run -a /usr/games/xboard -noGUI -popupExitMessage false -autoCallFlag true \
  -fcp "$engine" -fd "$out/engine-dir" "${version[@]}" \
  -scp "$opponent" -sd "$out/opponent-dir" \
  -matchGames "$games" "${tc[@]}" "$ponder_flag" "${positions[@]}" \
  -saveGameFile "$out/games.pgn" -debug -nameOfDebugFile "$out/xboard.debug" >"$out/xboard.log" 2>&1
status=$?

results=$(grep -c '^\[Result ' "$out/games.pgn" 2>/dev/null) || results=0
# In UCI and protocol 2 XBoard names our engine by the name it gives itself.
our_name=$(basename "$engine"); [ "$uci" = on ] || [ "$protocol" = 2 ] && our_name=Tessaline
score=$(awk -v us="$our_name" '
  /^\[White / { white = index($0, us) > 0 }
  /^\[Result "1-0"\]/ { s += white ? 1 : 0 }
  /^\[Result "0-1"\]/ { s += white ? 0 : 1 }
  /^\[Result "1\/2-1\/2"\]/ { s += 0.5 }
  END { printf "%.1f", s }' "$out/games.pgn" 2>/dev/null)
# XBoard names every fault in the comment of the game's result.
endings=$(grep -o '{[^}]*} *\(1-0\|0-1\|1/2-1/2\|\*\)' "$out/games.pgn" 2>/dev/null)
illegal=$(grep -ci 'illegal' <<<"$endings")
# A time forfeit is ours when a game ended on time and our engine did not win it; the opponent
# losing on time (Fairy-Max does now and then on a loaded machine) is reported but fails nothing.
read -r forfeits opponent_forfeits < <(awk -v us="$our_name" '
  /^\[White / { white = index($0, us) > 0 }
  /^\[Result / { won = ($2 == "\"1-0\"]" && white) || ($2 == "\"0-1\"]" && !white) }
  /{[^}]*} *(1-0|0-1|1\/2-1\/2|\*)$/ {
    ending = tolower($0)
    if (ending ~ /on time|forfeit|flag/) { if (won) theirs++; else ours++ }
  }
  END { printf "%d %d\n", ours, theirs }' "$out/games.pgn" 2>/dev/null || echo "0 0")
crashes=$(grep -ci 'crash\|exit\|terminat\|disconnect\|abort' <<<"$endings")
unfinished=$(grep -c '^\[Result "\*"\]' "$out/games.pgn" 2>/dev/null) || unfinished=0
stalls=$(( games - results + unfinished )); [ "$status" -eq 124 ] && stalls=$((stalls > 0 ? stalls : 1))

echo "games $results/$games score $score illegal $illegal forfeits $forfeits crashes $crashes stalls $stalls" \
  "(opponent forfeits $opponent_forfeits)"
echo "pgn: $out/games.pgn"
sed -n 's/.*\({[^}]*} *\(1-0\|0-1\|1\/2-1\/2\|\*\)\)$/  \1/p' "$out/games.pgn" 2>/dev/null
[ "$illegal" -eq 0 ] && [ "$forfeits" -eq 0 ] && [ "$crashes" -eq 0 ] && [ "$stalls" -eq 0 ] && [ "$results" -eq "$games" ]

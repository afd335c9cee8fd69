#!/usr/bin/env bash
# End-to-end: games under XBoard that end in our engine's mate, which it claims itself. XBoard's
# own mate detection is off and it tests claims, so the game's result is the engine's claim,
# accepted only when true. Each game starts from a loaded opening one move before the mate: our
# engine mates as white (Qxf7#), then as black (Qh4#). The opponent never gets to move; it is a
# silent stand-in, so that no claim of its own can end the game first.
set -u
engine=$(readlink -f "$1") artefacts=$2
rm -rf "$artefacts"; mkdir -p "$artefacts"
command -v xvfb-run >/dev/null && [ -x /usr/games/xboard ] ||
  bash "$(dirname "$0")/../../scripts/install-deps.sh" xboard xvfb
silent="$artefacts/silent-engine"
printf '#!/bin/sh\nexec cat >/dev/null\n' >"$silent"
chmod +x "$silent"
fail=0
play() {  # name, opening, first engine, second engine, expected result, our side (first/second)
  local dir="$artefacts/$1"
  mkdir -p "$dir/first" "$dir/second"
  printf '[Event "mate"]\n[Result "*"]\n\n%s *\n' "$2" >"$dir/opening.pgn"
  timeout 120 xvfb-run -a /usr/games/xboard -noGUI -popupExitMessage false -autoCallFlag true \
    -checkMates false -testClaims true -fcp "$3" -fd "$dir/first" -firstProtocolVersion 1 \
    -scp "$4" -sd "$dir/second" -secondProtocolVersion 1 -matchGames 1 -lgf "$dir/opening.pgn" \
    -tc 0:20 -inc 0 -xponder -saveGameFile "$dir/game.pgn" -debug -nameOfDebugFile "$dir/xboard.debug" \
    >"$dir/xboard.log" 2>&1
  # The result stands in the game and it was our engine that claimed it.
  local claim="${5#\{*\} } ${5% *}"
  if grep -qF "$5" "$dir/game.pgn" 2>/dev/null && grep -qF "<$6: $claim" "$dir/xboard.debug"; then
    echo "$1: $5"
  else
    echo "$1: expected \"$5\", got: $(tail -2 "$dir/game.pgn" 2>/dev/null | tr '\n' ' ')"
    fail=1
  fi
}
play white-mates "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6" "$engine" "$silent" "{White mates} 1-0" "first "
play black-mates "1. f3 e5 2. g4" "$silent" "$engine" "{Black mates} 0-1" second
exit $fail

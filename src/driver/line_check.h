// Thinking lines as a strict client reads them: legal moves only, nothing after a mate, promotions
// with their letter.
#pragma once

#include <cstddef>

struct Game;

// Copies the moves of `line` (coordinate moves separated by blanks, as the search writes them) to
// `out` (of `size` bytes, blank-separated, no trailing blank) for as long as each move is legal in
// the game after the ones before it, and not past a move that ends the game (mate, stalemate, the
// fifty-move rule, a third repetition, too little material).
// A pawn reaching the last rank gets its promotion letter ("q" when the line has none). The
// position, lists, keys, counters, take-back history and the search's ply, depth and list counters
// are as they were on return, so a search may call it between iterations. Returns the number of
// moves kept.
int legal_line(Game& game, const char* line, char* out, size_t size);

// Thinking lines as a strict client reads them: legal moves only, nothing after a mate, promotions
// with their letter; and, for the protocols, completed from the transposition table.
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
// As legal_line, and a line kept whole goes on with the transposition table's move of each position
// it reaches (by either side), for as long as that move is legal, the game goes on, the position it
// leads to is new (neither the game's since its last set-up nor one of the line's, with the same side
// to move) and the line has fewer than MAX_PLY - 1 moves and fits `out`. The search's line often
// stops at a table hit a few moves in; the table usually knows how it goes on. Reads the table only;
// leaves the same state as legal_line. Returns the number of moves kept.
int complete_line(Game& game, const char* line, char* out, size_t size);

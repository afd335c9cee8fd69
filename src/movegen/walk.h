// Move-count walk: the number of legal move sequences from the current position, judged the way
// the search judges legality.
#pragma once

#include <cstdint>

#include "position/types.h"

// Counts the sequences of `depth` plies (1..60) from the current position with `to_move` to move
// (from the initial position: the engine when it plays white, the opponent when it plays black),
// built from both generator families and the search's make/unmake steps. Legality is found one
// ply late: a position in which the side to move can take the other king ends its line
// uncounted. Runs at plies 1..depth + 1 (move stack blocks, moved_to / moved_piece); board,
// lists, king squares, keys and ply are as before on return. No castles, no en passant,
// promotion to a queen only, as in the search.
uint64_t walk_moves(Side to_move, int depth);

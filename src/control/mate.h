// Mate scores as the front-ends show them: in moves, where the search counts plies (the encoding,
// MATE_BASE and MATED_BASE, is in position/types.h).
#pragma once

#include "position/types.h"

// The moves to the mate `score` announces: N > 0 when the engine mates in N, -N when it is mated in
// N, 0 for every other score (evaluations and table results).
int mate_moves(int score);

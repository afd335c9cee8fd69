// Mate scores as the front-ends show them: in moves, where the search counts plies. A mate scores
// 10000 - 7 * ply (engine's view) when the engine takes the king at that ply, 7 * ply - 20000 when
// the opponent does; nothing else comes near these bounds.
#pragma once

constexpr int MATE_BASE = 10000;
constexpr int MATED_BASE = 20000;

// The moves to the mate `score` announces: N > 0 when the engine mates in N, -N when it is mated in
// N, 0 for every other score (evaluations and table results).
int mate_moves(int score);

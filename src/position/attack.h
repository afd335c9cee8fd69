// Attack tables, king-attack tests and castle legality.
#pragma once

#include "position/types.h"

extern int can_attack[23][128][128];
// Unit step of the straight line through two squares, indexed by (to - from) + 77; 0 if none.
extern int ray_step_table[155];
inline int ray_step(int difference) { return ray_step_table[difference + 77]; }
extern int checker_sq[MAX_PLY];

// Fills can_attack and ray_step from the border cells of the board (same tables on every call).
void build_attack_tables();
// 1 if an engine piece attacks opponent_king_sq (in a position with the engine to move: the
// opponent's last move was illegal), else 0. Caches a found attacker in checker_sq[ply].
int opponent_king_attacked();
// 1 if an opponent piece attacks engine_king_sq (the engine is in check), else 0; same cache.
int engine_king_attacked();
// 1 if the engine may castle by code 129..132 now, judged from the board alone (castle_rights is
// the caller's test); 0 otherwise. Uses the opponent's capture generator at ply + 1; the board,
// engine_king_sq and ply are as before on return.
int engine_castle_legal(int code);

// Attack tables and king-attack tests.
#pragma once

#include <cstdint>

#include "position/types.h"

// 1 if the piece code on the first square could reach the second on an empty board. Bytes keep
// the table small enough to stay in the cache of the exchange and check tests.
extern uint8_t can_attack[23][128][128];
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

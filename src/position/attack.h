// Attack tables, king-attack tests and castle legality.
#pragma once

#include "position/types.h"

extern int can_attack[23][128][128];
// Unit step of the straight line through two squares, indexed by (to - from) + 77; 0 if none.
extern int ray_step_table[155];
inline int ray_step(int difference) { return ray_step_table[difference + 77]; }
extern int checker_sq[MAX_PLY];

void build_attack_tables();
int opponent_king_attacked();
int engine_king_attacked();
int engine_castle_legal(int code);

#include "position/attack.h"

int can_attack[23][128][128];
int ray_step_table[155];
int checker_sq[MAX_PLY];

// Temporary stand-ins until the position core lands.
void build_attack_tables() {}
int opponent_king_attacked() { return 0; }
int engine_king_attacked() { return 0; }
int engine_castle_legal(int) { return 0; }

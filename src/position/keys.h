// Zobrist keys and the material-only draw classification.
#pragma once

#include <cstdint>

extern uint64_t zobrist[23][128];
extern uint64_t hash_key;
extern uint64_t pawn_key;
extern uint32_t rng_state[55];

void fill_zobrist();
void compute_keys();
// 0 nothing concluded, 1 draw, 2 engine cannot win, 3 opponent cannot win.
int material_draw_class();

// Zobrist keys and the material-only draw classification.
#pragma once

#include <cstdint>

extern uint64_t zobrist[23][128];
extern uint64_t hash_key;
extern uint64_t pawn_key;
extern uint32_t rng_state[55];

// Fills zobrist bit-exactly from the fixed-seed generator (book and learn files depend on it).
void fill_zobrist();
// Sets hash_key and pawn_key from the board (outside the search, and after a search castle).
void compute_keys();
// Material-only draw test of the board; always 0 when ply >= iteration_depth - 4.
// 0 nothing concluded, 1 draw, 2 engine cannot win, 3 opponent cannot win.
int material_draw_class();

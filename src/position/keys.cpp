#include "position/keys.h"

uint64_t zobrist[23][128];
uint64_t hash_key;
uint64_t pawn_key;
uint32_t rng_state[55];

// Temporary stand-ins until the position core lands.
void fill_zobrist() {}
void compute_keys() {}
int material_draw_class() { return 0; }

#include "eval/eval.h"

// Temporary stand-ins until the evaluation lands.
int set_search_piece_values() { return 0; }
int evaluate(uint64_t, uint64_t) { return 0; }
void init_square_tables() {}

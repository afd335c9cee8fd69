#include "movegen/movegen.h"

// Temporary stand-ins until move generation lands.
void generate_engine_moves() {}
void generate_engine_captures() {}
void generate_opponent_moves() {}
void generate_opponent_captures() {}
int check_engine_move(int, int) { return 0; }
int check_opponent_move(int, int) { return 0; }

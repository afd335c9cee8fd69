#include "driver/driver.h"

int move_number;
int best_from;
int best_to;
int opponent_from;
int opponent_to;
int pondering;
int choosing_expected_reply;

#include <cstdlib>

// Temporary stand-ins until the game driver lands.
void jump_to_restart_point() { std::exit(0); }
const char* move_to_text(int, int) { return ""; }
int count_repetitions() { return 0; }

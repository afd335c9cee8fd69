#include "position/make.h"

int moved_to[128];
int moved_piece[128];
int expected_from;
int expected_to;
int expected_mover;
int expected_victim;

// Temporary stand-ins until the position core lands.
void move_engine_entry(int, int) {}
void move_opponent_entry(int, int) {}
void make_engine_castle(int) {}
void unmake_engine_castle(int) {}
void apply_game_move(int, int) {}
void take_back_assumed_move() {}

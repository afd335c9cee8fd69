// Moves put on and taken off the board: list entries, castles, game-level application.
#pragma once

#include "position/types.h"

// Per-ply record of the last ordinary move played at that ply (read by move ordering).
extern int moved_to[128];
extern int moved_piece[128];

// The predicted opponent reply put on the board for pondering, and what stood on its squares.
extern int expected_from;
extern int expected_to;
extern int expected_mover;
extern int expected_victim;

void move_engine_entry(int from, int to);
void move_opponent_entry(int from, int to);
void make_engine_castle(int code);
void unmake_engine_castle(int code);
void apply_game_move(int from, int to);
void take_back_assumed_move();

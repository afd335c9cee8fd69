// Pseudo-legal move generators for both sides, writing onto the move stack of the current ply.
#pragma once

// Whole-side generators; the engine's full generator also polls input and the clock.
void generate_engine_moves();
void generate_engine_captures();
void generate_opponent_moves();
void generate_opponent_captures();

// 1 if (from, to) is among the moves the piece on from generates at the current ply.
int check_engine_move(int from, int to);
int check_opponent_move(int from, int to);

// The game driver: game state, commands, move notation and the snapshot history.
#pragma once

extern int move_number;
extern int best_from;
extern int best_to;
extern int opponent_from;
extern int opponent_to;
extern int pondering;
extern int choosing_expected_reply;

// Ends the current game from any depth: control resumes at the game start.
[[noreturn]] void jump_to_restart_point();

// Coordinate text of a move in the real board's notation (castle codes included).
const char* move_to_text(int from, int to);
int count_repetitions();

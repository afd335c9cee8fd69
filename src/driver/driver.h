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

// The one reader of standard input, shared by the driver and the input poll inside the search.
// Reads a whole line into buf without its newline, cut to size - 1 characters (the rest of a long
// line is consumed and dropped); returns false at end of input.
bool read_input_line(char* buf, int size);
// True when read_input_line would return without waiting (a whole line or end of input is there).
bool input_line_ready();

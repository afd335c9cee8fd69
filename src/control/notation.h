// Move text in and out, the opponent's legal-move list that typed moves are checked against, the
// board diagram and the help text.
#pragma once

extern int force_mode;  // 1 after "force": moves of both sides are entered without thinking

constexpr int OPPONENT_MOVE_LIST_SIZE = 256;
extern int opponent_move_list_from[OPPONENT_MOVE_LIST_SIZE];
extern int opponent_move_list_to[OPPONENT_MOVE_LIST_SIZE];
extern int opponent_move_list_last;  // index of the last entry, -1 when the opponent has no move

// Interprets one input line (NUL-terminated, writable) as a move in the current orientation and
// writes it to from/to (castle codes 1..4, (0, 0) for a line too short to be a move); sets
// promotion_piece. Carries the in-game commands: "quit"/"exit" end the process, "new" restarts,
// "help" prints the help text and yields (0, 0), "time N" sets the clock, "easy"/"hard" switch
// pondering. A castle written as the king's squares is rewritten in place to "oo"/"ooo".
void parse_move(char* line, int& from, int& to);

// Coordinate text of a move in the real board's notation (castle codes included), in one static
// buffer overwritten by the next call: "?" for from = 0, unchanged for codes above 132.
const char* move_to_text(int from, int to);

// Fills the opponent move list for the current board: the pseudo-legal moves of ply 0 plus the
// castles the board alone allows. Rebuilds the piece lists and leaves ply = 0.
void build_opponent_move_list();

// 1 if (opponent_from, opponent_to) is in the opponent move list, a castle also when typed as the
// king's two squares; else 0.
int is_listed_opponent_move();

// Prints the 10-line diagram of the mailbox, engine pieces upper case at the bottom.
void print_board();

// Prints the console help text.
void print_help();

// True for the exact take-back words "undo", "UNDO", "remove", "REMOVE".
bool is_take_back_command(const char* line);

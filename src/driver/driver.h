// The game driver: game state, commands, move notation and the snapshot history.
#pragma once

extern int move_number;
extern int best_from;
extern int best_to;
extern int opponent_from;
extern int opponent_to;
extern int pondering;
extern int choosing_expected_reply;

// ---- Game loop (game.cpp) ----

// Ends the current game from any depth: control resumes at the game start. Implemented by
// throwing, so nothing between a caller and the game start may be noexcept.
[[noreturn]] void jump_to_restart_point();

// Plays games until the move counter runs out (returns 0); "quit" and "exit" end the process
// directly. Called once by the program entry after the keys are filled.
int play_games();

// ---- Pre-game interpreter and force mode (commands.cpp) ----

constexpr int COMMAND_LINE_SIZE = 640;  // the interpreter's input buffer
constexpr int GAME_LINE_SIZE = 64;      // input buffer of the game loop and of the search's poll
// Longest line a protocol front-end reads whole: a UCI "position" carries every move of the game.
constexpr int PROTOCOL_LINE_SIZE = 16384;

extern int force_mode;  // 1 after "force": moves of both sides are entered without thinking

// Reads set-up commands until the engine is to move: returns after "go", or after the opponent's
// first legal move has been applied. Sets engine_colour, the board, the time control and the
// pondering switch; may restart the game ("new") or end the process ("quit", "exit").
void pregame_commands();

// ---- Second version of the xboard protocol (xboard2.cpp) ----

// Runs the conversation after "protover N" (N >= 2) until "quit" or the end of input; never
// returns.
[[noreturn]] void run_xboard2();

// ---- The Universal Chess Interface (uci.cpp) ----

// Runs the UCI conversation after "uci" was the first line read, until "quit" or the end of
// input; never returns.
[[noreturn]] void run_uci();

// ---- Move notation and input checking (notation.cpp) ----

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

// ---- Snapshots, repetitions and take-back (snapshots.cpp) ----

constexpr int SNAPSHOT_TEXT_SIZE = 80;
constexpr int SNAPSHOT_HISTORY = 500;
// Slots 1..SNAPSHOT_HISTORY hold placements oldest first; slot 0 stays empty and one extra slot
// takes the 501st store before the history shifts down.
extern char position_snapshots[SNAPSHOT_HISTORY + 2][SNAPSHOT_TEXT_SIZE];
extern int snapshot_count;  // index of the newest snapshot; never reset by a new game

// Writes the placement text of board ("%" then distance and letter per piece) into text.
void placement_text(char (&text)[SNAPSHOT_TEXT_SIZE]);
// Appends the current placement to the history, dropping the oldest beyond 500.
void store_snapshot();
// Number of the (up to 127) snapshots before the newest that equal the current placement.
int count_repetitions();
// Takes back one full move: restores the snapshot before the newest, prints the board, decrements
// move_number and rebuilds the opponent move list; at the start of the history only prints
// "couldn't undo a move - at start of game".
void undo_full_move();

// ---- Standard input (input.cpp) ----

// The one reader of standard input, shared by the driver and the input poll inside the search.
// Reads a whole line into buf without its newline, cut to size - 1 characters (the rest of a long
// line is consumed and dropped); returns false at end of input.
bool read_input_line(char* buf, int size);
// True when read_input_line would return without waiting (a whole line or end of input is there).
bool input_line_ready();
// read_input_line that ends the process with status 0 at end of input, for readers that wait.
void read_input_line_or_exit(char* buf, int size);
// Number of lines read_input_line has returned since the start (or the last reset).
long input_lines_read();
// Test seam for the input fuzzer only: drops buffered input, the end-of-input mark and the count
// of lines read.
void reset_input_reader();

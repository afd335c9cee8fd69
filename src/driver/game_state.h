// The game as every front-end sees it: the position in real colours (side to move, both sides'
// castling rights, en-passant square, move counters) kept beside the engine's oriented board, and
// the routines that change it. The console game keeps its own bookkeeping; a protocol front-end
// sets positions and plays moves only through these routines, so the board, lists, keys,
// castling rights, snapshot history and counters stay consistent for the search, the book and the
// learn table.
#pragma once

// Real colours.
constexpr int WHITE = 0;
constexpr int BLACK = 1;

// Castling rights of both colours, as a FEN writes them.
constexpr int WHITE_KING_SIDE = 1;
constexpr int WHITE_QUEEN_SIDE = 2;
constexpr int BLACK_KING_SIDE = 4;
constexpr int BLACK_QUEEN_SIDE = 8;

// Bounds of the two FEN counters; larger numbers saturate to them.
constexpr int HALFMOVE_CLOCK_MAX = 9999;
constexpr int FULLMOVE_NUMBER_MAX = 9999;
// Longest FEN text accepted (a legal position needs well under this).
constexpr int FEN_MAX_LENGTH = 120;

// What a FEN says beside the placement, kept together so that a set-up, a record for take-back and
// a take-back each copy it whole.
struct RealGame {
    int side_to_move = WHITE;    // WHITE or BLACK
    int castling = 0;            // WHITE_KING_SIDE | ... of the rights still held
    int en_passant_square = -1;  // square a pawn may capture on, as file + 8 * rank (0 = a1), -1 none
    int halfmove_clock = 0;      // plies since the last capture or pawn move
    int fullmove_number = 1;     // 1 at the start, +1 after each black move
};
extern RealGame real_game;

// The program's name and version, as the console's greeting and the protocols' identification.
constexpr const char* BANNER = "Welcome to the chess playing program Tessaline KEL 0.24";
constexpr const char* ENGINE_NAME = "Tessaline KEL 0.24";

// The game start's preparation, for the engine_colour set now: counters, book and learn state,
// cleared search tables, constant tables, the initial position (no lists or keys yet).
void prepare_game();

// Everything a new game needs (the tables, the learn table, the book), then the initial position
// with the engine playing `colour`: white to move, all castling rights. Prints nothing.
void start_new_game(int colour);
// Only the initial position part of start_new_game: the tables stay as they are.
void set_initial_position(int colour);

// Puts the FEN position on the board for the colour the engine plays now (engine_colour), with
// lists, keys, castling rights and counters; the histories start afresh (start_game_history). Returns nullptr
// on success; otherwise a one-line description of the first fault found, and the game is left exactly as it
// was.
const char* set_up_position(const char* fen);

// Plays the move of the side to move written in coordinates ("e2e4", "e7e8q", "e1g1"), after
// checking it fully: the mover's king is not left attacked, castling needs its right, empty and
// unattacked squares, en passant its square. Updates every part of the game, stores a snapshot.
// Returns false, changing nothing, for a text that is not a legal move.
bool play_move(const char* text);

// Turns the board so that the engine plays `colour` (its pieces at the bottom); keys and castling
// rights follow. Nothing else changes.
void engine_plays(int colour);

// Takes the last move played with play_move back (the position, its rights, counters and snapshot
// history as they were); false, changing nothing, at the position that was set up.
bool take_back_move();

// Bookkeeping shared by the routines above.
// castle_rights (the engine's own) from the rights of both colours.
void sync_engine_castle_rights();
// Starts the take-back history and the repetition history (the snapshots) at the position on
// the board: positions of earlier games never count as repetitions.
void start_game_history();
// Adds the position on the board to the take-back history.
void record_game_state();

// Text of the engine's move (best_from, best_to) as a front-end announces it: coordinates, with
// "q" for a pawn reaching the last rank. Call before the move is played.
const char* engine_move_text(int from, int to);

// Number of legal moves of the side to move (castles and en passant included), up to `limit`.
int count_legal_moves(int limit = 1000);
// 1 if the side to move is in check.
int side_to_move_in_check();

// The result line if the game on the board is over ("1-0 {White mates}", "0-1 {Black mates}",
// "1/2-1/2 {Stalemate}", a draw by the fifty-move rule, threefold repetition or insufficient
// material), else nullptr.
const char* game_result();

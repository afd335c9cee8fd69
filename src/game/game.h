// The game as every front-end plays it: the position in real colours (side to move, both sides'
// castling rights, en-passant square, move counters) kept beside the engine's oriented board, move
// legality, playing and taking back moves, the result rule and reading FEN. The console's game
// (and the first protocol version's) checks the opponent's moves against a list built per turn
// and takes back full moves; a protocol front-end sets positions and plays moves only through the
// routines below, so the board, lists, keys, castling rights, history and counters stay
// consistent for the search, the book and the learn table. Both use the one legality rule, the
// one history and the one result rule.
#pragma once

#include <memory>

#include "book/book.h"
#include "control/control.h"
#include "control/game_state.h"
#include "control/helpers.h"
#include "position/history.h"
#include "position/position.h"
#include "search/shared.h"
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

// The program's name and version, as the console's greeting and the protocols' identification.
constexpr const char* BANNER = "Welcome to the chess playing program Tessaline KEL 0.24";
constexpr const char* ENGINE_NAME = "Tessaline KEL 0.24";

// ---- The time control (time_control.cpp) ----

// A time control as a front-end's "level" gives it: moves_per_period moves in base_seconds, or
// with moves_per_period = 0 the whole game in base_seconds plus increment_seconds a move.
struct TimeControl {
    int moves_per_period;
    double base_seconds;
    int increment_seconds;
};

// ---- The console's moves (console_moves.cpp, legal.cpp, take_back.cpp) ----

constexpr int OPPONENT_MOVE_LIST_SIZE = 256;

// Prints the console help text.
void print_help();

// True for the exact take-back words "undo", "UNDO", "remove", "REMOVE".
bool is_take_back_command(const char* line);

// The mover's view for the span of one check; everything it touches is put back on close.
struct MoverView {
    bool turned = false;
    int kept_ply = 0;
    int kept_depth = 0;
};

// The real game, as every front-end plays it: the main search thread's record with the game's
// state (GameState: counters, moves, pondering marks, the one history), its books and learn files
// (Book) and the control that thinks on them (Control, pointed at these three records when it is
// made), the game's rules and set-up around them. The engine's move is searched on this record's
// own board; the root reads the history and the learn switch through the pointers this record sets
// (Searcher::game_history, learn_switch).
struct Game : Searcher, GameState, Book, Control {
    // Takes the shared tables (the transposition table of the compiled size) and points this
    // record at them. Large: build it on the heap.
    Game();
    // A game that searches with tables it does not own (a tool's or a test's, kept across records).
    explicit Game(SharedTables& tables);

    // The tables this game's searches share with every helper thread, when the game owns them.
    std::unique_ptr<SharedTables> shared;
    // The threads that search beside this record's own (none until a front-end asks for more).
    HelperThreads helpers;

    // The largest thread count a front-end may ask for.
    static constexpr int MAX_THREADS = 256;
    // Searches with `threads` threads in all (1 to MAX_THREADS): this one and threads - 1 helpers.
    // False when the memory or the threads cannot be had: as many as could be are kept.
    bool set_threads(int threads);
    int threads() const { return helpers.count() + 1; }

    // The game start's preparation, for the engine_colour set now: counters, book and learn state,
    // cleared search tables, constant tables, the initial position (no lists or keys yet).
    void prepare_game();

    // Everything a new game needs (the tables, the learn table, the book), then the initial position
    // with the engine playing `colour`: white to move, all castling rights. Prints nothing.
    void start_new_game(int colour);
    // Starts making every page of the transposition and move-ordering tables resident, so that the
    // first search after a clear does not pay for their first touches within its own clock.
    // Background threads fault the pages in, so the caller can answer "readyok" at once instead of
    // after touching hundreds of MiB; a search started meanwhile neither waits for them nor races
    // with them (they pause while it runs).
    void make_tables_resident();
    // Only the initial position part of start_new_game: the tables stay as they are.
    void set_initial_position(int colour);

    // Board code of a FEN piece letter (upper case white, lower case black) for the engine playing
    // engine_colour; EMPTY for anything that is not a piece letter.
    int fen_piece_code(char letter);
    // For the tools and the tests: puts a FEN placement on the board with the engine playing `colour`
    // (its pieces are that colour's, in its orientation), read as set_up_position reads it but without
    // the game's checks, and the engine's castling rights from the castling field when present (the
    // side-to-move field is skipped). Rebuilds the lists and keys. Returns false, leaving an empty
    // board, when the placement is malformed.
    bool setup_position(const char* fen, int colour);

    // Puts the FEN position on the board for the colour the engine plays now (engine_colour), with
    // lists, keys, castling rights and counters; the history starts afresh (start_game_history). Returns
    // nullptr on success; otherwise a one-line description of the first fault found, and the game is left
    // exactly as it was.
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

    // ---- The game's history of placements (take_back.cpp) ----
    // The colour whose pieces hold the engine's codes on the board now.
    int board_orientation() const { return force_mode != 0 ? WHITE : engine_colour; }
    // The history's routines on this game's board in its orientation now (PositionHistory).
    void store_snapshot() { history.store(*this, board_orientation()); }
    void keep_snapshots() { history.keep(); }
    void restore_snapshots() { history.restore(); }
    int count_repetitions() const { return history.count_repetitions(*this, board_orientation()); }
    bool repeats_earlier_position() const {
        return history.repeats_earlier_position(*this, board_orientation());
    }
    const RealGame& restore_snapshot(int slot) {
        return history.restore_snapshot(*this, slot, board_orientation());
    }

    // Bookkeeping shared by the routines above.
    // Starts the game's history (take-backs and repetitions) at the position on the board: positions
    // of earlier games never count as repetitions.
    void start_game_history();

    // Number of legal moves of the side to move (castles and en passant included), up to `limit`.
    int count_legal_moves(int limit = 1000);
    // 1 if the side to move is in check.
    int side_to_move_in_check();

    // The result line if the game on the board is over ("1-0 {White mates}", "0-1 {Black mates}",
    // "1/2-1/2 {Stalemate}", a draw by the fifty-move rule, threefold repetition or insufficient
    // material: only where no sequence of legal moves can mate, that is bare kings, one minor piece,
    // or bishops all on squares of one colour), else nullptr. The console's own adjudication after an
    // engine move is the material draw test of the search.
    const char* game_result();

    // The time control in force (until a front-end sets one: the whole game in 5 minutes).
    TimeControl time_control();
    // Makes `control` the time control in force. The clock itself is the front-end's to restart.
    void set_time_control(const TimeControl& control);
    // Moves to the next control after `moves_made` of the engine's moves, the coming one included; 0
    // without a control ahead.
    int moves_to_go(int moves_made);

    int opponent_move_list_from[OPPONENT_MOVE_LIST_SIZE] = {};
    int opponent_move_list_to[OPPONENT_MOVE_LIST_SIZE] = {};
    int opponent_move_list_last = -1;  // index of the last entry, -1 when the opponent has no move

    // Interprets one input line (NUL-terminated, writable) as a move in the current orientation and
    // writes it to from/to (castle codes 1..4, (0, 0) for a line too short to be a move); sets
    // promotion_piece. Carries the in-game commands: "quit"/"exit" end the process, "new" restarts,
    // "help" prints the help text and yields (0, 0), "time N" sets the clock, "easy"/"hard" switch
    // pondering. A castle written as the king's squares is rewritten in place to "oo"/"ooo".
    void parse_move(char* line, int& from, int& to);

    // Fills the opponent move list for the current board: the moves of ply 0 plus the castles the
    // king's and rook's squares allow, without those that leave the opponent's king attacked (a castle
    // also in check or across an attacked square). Rebuilds the piece lists and leaves ply = 0.
    void build_opponent_move_list();

    // With the opponent move list of the current board: nullptr when the opponent has a move, else the
    // result line of the game ("1-0 {White mates}", "0-1 {Black mates}" or "1/2-1/2 {Stalemate}").
    const char* opponent_no_move_result();

    // 1 if (opponent_from, opponent_to) is in the opponent move list, a castle also when typed as the
    // king's two squares; else 0.
    int is_listed_opponent_move();

    // Prints the 10-line diagram of the mailbox, engine pieces upper case at the bottom.
    void print_board();

    // Takes back one full move: restores the snapshot before the newest (turned to the current
    // orientation when it was stored in the other one), prints the board, decrements move_number and
    // rebuilds the opponent move list; at the start of the history only prints
    // "couldn't undo a move - at start of game".
    void undo_full_move();

    // ---- The table's size (new_game.cpp) ----
    // The largest table a front-end may ask for, in MiB.
    static constexpr uint64_t MAX_TABLE_MIB = 65536;
    // Makes the shared transposition table as many buckets as fit in `mebibytes` MiB (nothing to do
    // when it has that size already), empty and being made resident.
    // False, with the old table kept as it was, when the memory cannot be had.
    bool resize_table(uint64_t mebibytes);
    // The memory the program takes besides the transposition table (the move-ordering tables, this
    // record and every helper thread's, with their evaluation caches), in MiB, rounded up.
    uint64_t fixed_tables_mib() const;

    // ---- The console's own rules (console_game.cpp) ----
    // Puts the engine's chosen move on the board the console's way: the castling-rights update, a
    // castle by its code, a pawn on the last rank a queen. Lists and keys are left to the caller.
    void play_console_engine_move(int from, int to);
    // When the console's game starts, the engine's colour settled: only that colour keeps the rights
    // both colours held until then (the console keeps none for the opponent, whose castles it judges
    // from the board).
    void keep_engine_castling_only();
    // Force mode: the board stands with white as the engine side and engine_colour says who moves
    // (0 white, 1 black). Plays the parsed move (from, to) without any legality check, charging the
    // clock `charge_seconds`, and hands the move to the other side; a move between cells that are
    // not playing squares, or a castle without king and rook at home, changes nothing.
    void play_forced_move(int from, int to, double charge_seconds);
    // The console's line when the engine has no move: "resign" in check, else stalemate.
    const char* no_engine_move_result() const;
    // The draw the console claims after an engine move (move counter past 400, a third
    // repetition, material that cannot mate), as its result line; nullptr when there is none.
    const char* console_draw_claim() const;

    // ---- Inside the game --------------------------------------------------------------------
    void point_at_own_records();
    bool forced_move_appliable(int from, int to) const;
    int board_square(int real);
    void append_castle(int code);
    void turn_board();
    MoverView open_view();
    void close_view(const MoverView& view);
    bool opponent_king_attacked_on(int from, int to, int mover);
    bool castle_squares_free(int code);
    bool leaves_opponent_king_attacked(int from, int to);
    int legal_castle_code(bool king_side);
    void update_rights_and_counters(int from, int to, int mover, int victim);
    void settle_position();
    bool listed_from(int code);
    void rewrite_castle(char* line, const char* king_move, bool king_at_home, int code, const char* castle);
    bool mate_impossible();
};

// Search control: thinking, the root, time allocation, input polling and pondering.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "book/book.h"
#include "control/game_state.h"
#include "control/mate.h"
#include "movegen/movestack.h"
#include "search/search_thread.h"

struct Searcher;
struct Control;
struct StrengthDial;
class HelperThreads;

// What "level" and "time" may set; numbers beyond saturate here (either sign, where a sign means
// something). Periods, base times and increments this large already outlast any game, and every
// computation with them stays in range.
constexpr int MAX_MOVES_PER_CONTROL = 1000000;
constexpr int MAX_BASE_MINUTES = 1000000;
constexpr int MAX_INCREMENT_SECONDS = 1000000;
constexpr long long MAX_CLOCK_CENTISECONDS = 6000LL * MAX_BASE_MINUTES;

// What the next searches may spend, set by a front-end before think(). All zero (the default) is
// the game's own time allocation from the clock. A search on the opponent's time (pondering = 1)
// ignores the time limits as it always does.
struct SearchLimits {
    int depth = 0;            // deepest depth, as the thinking line prints it; 0: no limit
    double move_seconds = 0;  // fixed time per move, seconds; 0: the budgets of allocate_time
    int64_t nodes = 0;        // stop once every thread together has counted this many nodes; 0: none
    bool infinite = false;    // until input stops it: no time test, no mate stop, no book, no
                              // forced move played at once
    // Lines wanted (UCI MultiPV): the best moves, each with its own score and line, best first.
    int lines = 1;
    // The search records its results in the learned-position table. Off for analysis: only what the
    // engine's own games found is worth remembering, and saving is then left alone too.
    bool learn = true;
    // The book may play the move (the compiled book, or a Polyglot book when one is in use). Off: the
    // search decides, and the book's state is left as it was for the searches after.
    bool book = true;
    // In the opening the learn file is read for what the engine's earlier games found there.
    bool read_learn_file = true;
    // The poll hands waiting input to the front-end's reader. Off: standard input is left unread
    // (the benchmark), as it is while the expected reply is being chosen.
    bool read_input = true;
    // Front-end clocks: the hard limits are tested against the clock itself at every poll rather
    // than against the time charged in steps, so a search given little time keeps to it.
    bool exact_clock = false;
    // The root moves the search may choose from ("searchmoves"); null: all of them. When it
    // allows none of the legal moves, every move is searched.
    std::function<bool(int from, int to)> root_filter;
};

// How the searches use the endgame tables a front-end loaded (search/tablebase.h): the UCI options
// SyzygyProbeLimit, SyzygyProbeDepth and Syzygy50MoveRule.
struct TablebaseSettings {
    int probe_limit = 7;          // most pieces probed (0: none), capped by the largest table
    int probe_depth = 1;          // remaining depth a node needs to be probed
    bool fifty_move_rule = true;  // cursed wins and blessed losses are draws
};
constexpr int TB_PROBE_LIMIT_MAX = 7;
constexpr int TB_PROBE_DEPTH_MAX = 100;

// What a root score is: the best move's score, or only a bound on it, where the pass ended before
// a fail high or low of its aspiration window was resolved (a search stopped meanwhile, a window
// at its limit, a first move that failed high on the window its fail low had narrowed).
enum class ScoreBound { Exact, Lower, Upper };

// One finished iteration as think reports it (the scores are the engine's, the time the search's
// own in seconds, pv the line's moves each followed by a space).
struct IterationReport {
    int iteration;  // the iteration just finished; the thinking line prints it less one
    int score;
    double seconds;
    int64_t nodes;  // every thread's
    const char* pv;
    int line = 0;       // with several lines wanted, the line's rank from 1 (best); 0: the one line
    int sel_depth = 0;  // the deepest the iteration went, in moves as the printed depth counts them
    ScoreBound bound = ScoreBound::Exact;
};

// The root move the main search starts on (again after a fail high or low): the iteration as
// IterationReport counts it, the move, and its place in the list searched, from 1.
struct RootMoveReport {
    int iteration;
    int from, to;
    int number;
};
void print_console_thinking_line(const IterationReport& report);

void leave_input_waiting(Searcher& record);

void print_think_remark(const char* text);

// What a call of think ended with; the front-end acts on it.
enum class ThinkOutcome {
    Moved,    // best_from/best_to hold the move (or, after a ponder search, the hit's move)
    NoMove,   // no legal move, or a ponder search that ran out of depth or was stopped without one
    NewGame,  // input inside the search ended the game ("new", "result"): start the next one
    Quit,     // input inside the search ended the program ("quit", "exit", end of input)
};
// A front-end's margin for the time its messages take (the option "Move Overhead", milliseconds).
constexpr long long DEFAULT_MOVE_OVERHEAD_MS = 10;
constexpr long long MAX_MOVE_OVERHEAD_MS = 5000;
// A time limit less the margin; a limit smaller than four margins keeps a quarter of itself.
template <typename T>
constexpr T less_overhead(T limit, T overhead) {
    return limit - overhead > limit / 4 ? limit - overhead : limit / 4;
}
// Milliseconds since process start.
int clock_ms();

// ---- Input readiness -------------------------------------------------------------------------

// Nonzero when a whole line (or end of input) can be read without waiting. Never blocks.
int input_pending();

// ---- Root move list and root search ----------------------------------------------------------

constexpr int ROOT_FIRST_SLOT = PLY_BLOCK;               // the root is ply 1
constexpr int ROOT_LAST_SLOT_LIMIT = 2 * PLY_BLOCK - 2;  // 127 moves, then room for the stop mark
constexpr int ILLEGAL_ROOT_MOVE = -32000;                // list-construction mark of an illegal move
constexpr int BEST_ROOT_MOVE_SCORE = 1000;               // score of slot 128 after every pass
constexpr int FIRST_ITERATION = 2;                       // the one-ply pass; searched iterations follow

// ---- Game end (poll.cpp) ----

// Thrown to end a game; caught only at the game start.
struct RestartGame {};

// Ends the current game from any depth: control resumes at the game start (think returns
// NewGame; outside a search the console's game start catches it). Implemented by throwing, so
// nothing between a caller and the game start may be noexcept.
[[noreturn]] void jump_to_restart_point();

// Thrown to end the program; think returns Quit for it, the console's game start returns.
struct QuitProgram {};
// Ends the program from any depth, as jump_to_restart_point ends a game.
[[noreturn]] void quit_program();

// What a root move displaced, so that it can be taken back.
struct RootMove {
    int from, to, mover, victim;
};

// The root's child search as the root calls it by default (search_opponent_node).
int search_opponent_child(Searcher& record, int beta, int alpha, int material);

// The record of a search thread: the root move list and root search, its iterations, several
// lines and the root's table ranking. The main thread's and every helper's; what decides, watches
// the clock, reads input and ponders is the control's (Control, below).
struct Searcher : SearchThread {
    // The control this thread searches for, which its engine-move poll calls (Control sets both);
    // null in a helper thread, whose poll is its own.
    Control* control = nullptr;
    // The history the root's repetition test reads (the game's searched_history, which no thread
    // writes while a search runs); null: no earlier position counts.
    const PositionHistory* game_history = nullptr;
    // The game's learn switch (Book::learning_on), which the root's learning reads; set by the game
    // for its main thread (helpers: none, they learn nothing).
    const bool* learn_switch = nullptr;

    int root_score = 0;
    // What the last root pass's score is (for several lines, the best line's).
    ScoreBound root_score_bound = ScoreBound::Exact;

    // Deepest iteration think runs: 50 in play; the benchmark lowers it for a fixed-depth search.
    int iteration_limit = 50;

    // What the root reads of the search's limits, copied by the control when a search starts: the
    // lines wanted and whether the root records its results in the learned-position table.
    struct RootLimits {
        int lines = 1;
        bool learn = true;
    };
    RootLimits root_limits;

    // Called by the root search whenever it starts searching a root move, with the board still at the
    // root; none by default (nor in helper threads).
    std::function<void(const RootMoveReport& report)> root_move_hook;

    // Text of a move in the real board's coordinates ("e2e4"; "e1g1" for a castle by either code,
    // "?" for none): the buffer is the record's, overwritten by the next call.
    const char* move_to_text(int from, int to);
    // The same with the promotion letter every front-end writes: "q" when the piece on `from` is a
    // pawn of either side reaching its last rank (the board still shows the position before the
    // move; the search promotes to a queen only).
    const char* move_text_with_promotion(int from, int to);

    // Material balance of the root position, stored in every root slot and moved with it.
    int root_move_material[MOVE_STACK_SLOTS] = {};

    // Records a finished root pass in the shared learned-position table (only the main thread
    // learns): called by the root search after each pass with its result `score`, hash_key holding
    // the root key and killer1_from/to[1] the root's best move. Does nothing without a learn switch
    // that is on, when search_aborted is set, iteration_depth <= 3 or score lies outside
    // -9000..9000. Otherwise writes key, score and depth (iteration_depth - ply) into the entry of
    // the key, and the best move when killer1_from[1] is not 0 (else the entry keeps its old move).
    void record_learned_position(int score);

    // The child search the root calls for every root move (beta, alpha, material). It is
    // search_opponent_node; tests replace it to script the scores the root sees.
    int (*root_child_search)(Searcher& record, int beta, int alpha, int material) = search_opponent_child;

    // Builds the engine's legal moves at the root in slots 128..engine_list_end (below 128 when
    // there is none), sorted by generator score, castles appended by their rights bits. Needs ply 1,
    // iteration_depth 11, the lists and keys of the root, in_check[1]. start_pawn_key and
    // start_hash_key are the keys kept at the start of the search, material the root balance.
    // Leaves iteration_depth at 1.
    void build_root_move_list(uint64_t start_pawn_key, uint64_t start_hash_key, int material);
    // Iteration of depth 2 over slots 128..engine_list_end: one-ply static scores, best move in
    // killer1[1] and the PV, list re-sorted. Returns the best one-ply score.
    int root_first_pass();
    // One iteration at the current iteration_depth (3 or more) over slots 128..engine_list_end with
    // the aspiration window (alpha, beta). Leaves the best move in killer1[1], the PV row 1 and slot
    // 128, the others ordered by subtree size; records the root in the learn table (unless the limits
    // say not to). Returns alpha, and what it is in root_score_bound; a pass stopped while its best
    // move was searched again after failing high returns the score it failed high with, a lower bound.
    int root_search(int alpha, int beta);
    // One iteration at iteration_depth over slots 128..last_root_slot: the one-ply pass at the first,
    // root_search with the aspiration window around prev after it. Returns the iteration's score.
    int search_iteration(int prev, int last_root_slot);
    // Orders slots lo..hi by descending move_score, moving all root columns together.
    void sort_root_moves(int lo, int hi);
    // Moves the slot holding killer1[1] to slot 128 with score 1000; it takes slot 128's old score.
    void bring_best_to_front(int last);
    // Copies row 1 of the PV table (columns 1..pv_end) into the first killer pair of every ply.
    void save_pv_as_killers();

    // ---- Several lines (lines.cpp) ----
    // A root move's line as the iteration found it: its score and moves (from, to), 0-terminated.
    struct RootLine {
        int score = 0;
        ScoreBound bound = ScoreBound::Exact;
        int from[MAX_PLY] = {};
        int to[MAX_PLY] = {};
    };
    std::vector<RootLine> root_lines;  // the last iteration's lines, best first
    std::vector<int> line_scores;      // their scores, the next iteration's aspiration centres
    // With root_limits.lines above 1, after the iteration's search of the whole root list (slots
    // up to `last`; `searched` its score, `first_pass` when it was the one-ply pass): the next best moves,
    // each searched among the root moves not yet in a line, until as many lines as wanted (or as there are
    // moves). Leaves row 1 of the PV, killer1[1] and the front of the root list to the best line, the root
    // list otherwise ordered by the lines, and returns the best line's score. Lines after the first record
    // nothing in the learn table. A stopped search keeps the lines it has.
    int search_other_lines(bool first_pass, int searched, int last);

    // ---- Endgame tables at the root (root_tables.cpp) ----
    TablebaseSettings tablebase;
    // The root was in the tables and its moves were ranked: root_table_score is the result the kept
    // moves hold (engine's terms: a win TB_WIN - 1, a draw 0, a loss 1 - TB_WIN).
    bool root_in_tables = false;
    int root_table_score = 0;
    // Prepares the node searches' probes for this search (the root's material is `material`) and,
    // when the root itself is in the tables, ranks its moves by the distance-to-zero tables and keeps
    // only those of the best rank: the result is never given away, and a win is won within the
    // fifty-move rule. Without tables it only clears the record's fields.
    void rank_root_moves_by_tables(int material);
    // The score a front-end shows for a root score: the tables' result where they answered at the
    // root and the search found no mate, else the score itself.
    int shown_score(int score) const;
    // What the shown score of a root score with that bound is: the tables' result is exact.
    ScoreBound shown_bound(int score, ScoreBound bound) const {
        return shown_score(score) == score ? bound : ScoreBound::Exact;
    }
    // The deepest ply the present iteration reached, in moves from the root as its printed depth
    // counts them (iteration_depth - 1), and never less than that depth.
    int reached_depth() const;

    // ---- Inside the root -------------------------------------------------------------------
    char move_text[6] = "?";
    uint64_t make_root_move(int s, uint64_t root_hash, RootMove& m, int* material);
    bool stalemates_opponent();
    void unmake_root_move(const RootMove& m, uint64_t root_hash, uint64_t root_pawn);
    void reward_root_move(int piece, int to);
    void exchange_slots(int a, int b);
    bool is_best_root_move(int s);
    void write_square(char* out, int square);
};

// The control of the main search: thinking, the time allocation and budgets, the input poll,
// pondering, the strength dial and the helper threads. Made once for the program, beside the main
// search record it works on (its board, root list and line) and the game's state and book, whose
// records it is pointed at when it is made.
struct Control {
    // Points the main record's engine-move poll at this control's poll_input.
    Control(Searcher& main, GameState& game, Book& book);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The main search thread's record, the game this control thinks for (its counters, moves,
    // pondering marks and history) and the game's books and learn files.
    Searcher& main;
    GameState* const game;
    Book* const book;

    // This search's limits (seconds), from the game's clock and time control (allocate_time) or a
    // front-end's reading, and the time it has spent so far.
    double time_budget = 0;
    double soft_budget = 0;
    double time_cap = 0;

    double elapsed_seconds = 0;
    int last_tick_ms = 0;
    int ponder_enabled = 1;

    // The threads that search beside the main one (none: one thread), started and stopped by think.
    HelperThreads* helper_threads = nullptr;
    // The nodes of the present (or last) search, and the probes the endgame tables answered: the main
    // thread's and its helpers'.
    int64_t searched_nodes() const;
    int64_t searched_tb_hits() const;

    SearchLimits search_limits;

    // Called by think after every finished iteration; a front-end installs its own printer. The
    // default prints the console's thinking line from iteration 12 on.
    std::function<void(const IterationReport& report)> iteration_report_hook = print_console_thinking_line;

    // Called by the input poll inside a search when a whole line is waiting (on the engine's own
    // time: on one poll in sixteen, and never while the expected reply is being chosen; while
    // pondering: on every poll until the search stops), with the main search record. It reads and
    // acts on the input: it may stop the search (search_aborted), end it as a ponder hit
    // (pondering = 0), or leave the search by ending the game. Each front-end sets its own when its
    // conversation starts; until then input is left waiting (leave_input_waiting).
    std::function<void(Searcher& record)> search_input_hook = leave_input_waiting;

    // Called by think for its two plain remarks (a forced move played at once, a ponder search out of
    // depth), the text without its newline. The default prints the line as it is; a protocol whose
    // every line must be one of its own wraps it.
    std::function<void(const char* text)> think_remark_hook = print_think_remark;

    // Decides the engine's move (or ponders) on the main record. Reads the board, the time state,
    // pondering and the book; writes best_from/best_to (0 when there is no legal move),
    // clock_seconds, root_score, node_count, the killers and PV; prints the thinking lines. A search
    // left early by input that ends the game or the program (jump_to_restart_point, quit_program)
    // returns NewGame or Quit.
    ThinkOutcome think();
    // From inside a ponder search (the input hook): the opponent played the predicted move, so the
    // search goes on as the engine's own, its time and nodes counted from now.
    void ponder_hit_now();
    void allocate_time();
    void poll_input();
    // Test seam for the input fuzzer only: the poll's one-in-sixteen counter back to its start.
    void reset_input_poll();
    // After the engine's move (pondering = 1, choosing_expected_reply = 1, ply = 0, the opponent move
    // list built): predicts the opponent's reply, prints the pick and the console prompt, and leaves the
    // reply played on the board (expected_*), or expected_from = 0 when there is nothing to ponder on.
    // Silent with pondering switched off.
    void choose_expected_reply();
    // Undoes the pondering prediction (expected_from, expected_to) put on the board with
    // apply_game_move, from expected_mover and expected_victim; nothing if expected_from is 0.
    void take_back_assumed_move();
    // The opponent's likely reply in the position on the board, just after the engine's move: the
    // second move of the last search's line if the opponent can play it, else the best move of a small
    // search. Leaves it in expected_from/expected_to (0 when there is none); prints nothing, changes
    // neither the board nor the game; reads no input meanwhile.
    void predict_reply();

    // While pondering: nonzero when the poll should read a line; with pondering switched off it is
    // always nonzero, so the poll's read then waits. 0 when not pondering.
    int ponder_input_pending();

    // Reports every line of the main record's root_lines through iteration_report_hook, best first.
    void report_lines(int iteration);

    // ---- The strength dial (strength.cpp) ----
    // Prepares the next search for the dial. At full strength it changes nothing. Limited: caps
    // limits.nodes (a smaller limit already there stays), has the root add a bonus drawn from
    // `seed` and each root move's position to that move's score, and keeps the search from
    // recording into the learn table (the bonus is no score worth learning). end_weakened_search
    // undoes all of it.
    void begin_weakened_search(const StrengthDial& dial, SearchLimits& limits, uint64_t seed);
    void end_weakened_search();
    uint64_t strength_seed = 0;
    int strength_bonus_range = 0;
    bool strength_kept_learning = true;
    bool weakened = false;
    // The root's child search before the dial put its own in front of it.
    int (*strength_unbiased_child)(Searcher& record, int beta, int alpha,
                                   int material) = search_opponent_child;

    // ---- Inside the control -----------------------------------------------------------------
    char pv_text[(MAX_PLY - 1) * 8 + 1] = {};
    uint8_t poll_counter = 0;
    int charge_step_ms();
    void poll_own_time();
    void poll_pondering();
    void run_small_search();
    void take_small_search_move();
    void predict_by_small_search();
    void drop_prediction();
    void build_pv_text();
    bool root_move_listed(int from, int to);
    void apply_fixed_time();
    void filter_root_moves();
    bool legal_en_passant(int& from, int& to, int only_from = 0);
    bool playable_book_move(int from, int to);
    void search_position();
    void set_budgets(double t, double share, bool sudden_death);
};

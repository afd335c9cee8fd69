// Iterative deepening: one engine move (or a search on the opponent's time) from the position on
// the board, with the thinking line after every deep iteration and the clock bookkeeping.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "book/book.h"
#include "book/polyglot.h"
#include "control/control.h"
#include "control/helpers.h"
#include "eval/eval.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/position.h"
#include "position/tt.h"
#include "search/search.h"
#include "search/search_thread.h"

namespace {

constexpr int LAST_PONDER_ITERATION = 49;
constexpr int LIST_BUILD_DEPTH = 11;         // iteration_depth while the root list is built
constexpr int FIRST_SEARCHED_ITERATION = 3;  // iterations before this are the one-ply pass
constexpr int FIRST_THINKING_LINE = 12;      // shallower iterations print nothing
constexpr int SOFT_ADJUST_FROM = 8;          // soft budget follows move stability from here
constexpr int ASPIRATION = 16;               // half width of the root window
constexpr int LOSING_SCORE = -200;           // at or below this the main budget is ignored
constexpr int MATE_SEEN = 8000;
constexpr int LEARN_PHASE_MOVES = 32;      // the learn file is used this long after the book
constexpr double BOOK_MOVE_SECONDS = 0.2;  // charged for a book move
constexpr double SOFT_CONFIRMED = 0.99;
constexpr double SOFT_CHANGED = 1.01;
constexpr double FIXED_TIME_SOFT_SHARE = 0.5;  // with a fixed time, an iteration after half of it rarely ends
constexpr int PV_COLUMNS = MAX_PLY - 1;

// The PV text of the thinking line: up to 63 moves of at most 6 characters and a space each.

}  // namespace

void Control::build_pv_text() {
    char* out = pv_text;
    for (int k = 1; k <= PV_COLUMNS && main.pv_from[1][k] != 0; ++k) {
        const char* move = main.move_to_text(main.pv_from[1][k], main.pv_to[1][k]);
        const size_t n = std::strlen(move);
        if (out + n + 2 > pv_text + sizeof pv_text) break;
        std::memcpy(out, move, n);
        out += n;
        *out++ = ' ';
    }
    *out = '\0';
}

bool Control::root_move_listed(int from, int to) {
    for (int s = ROOT_FIRST_SLOT; s <= main.engine_list_end; ++s)
        if (main.move_from[s] == from && main.move_to[s] == to) return true;
    return false;
}

// A fixed time per move replaces the budgets of the clock for this search. Measured against the
// clock itself, the whole time is there to use: the interface gave it for this move.
void Control::apply_fixed_time() {
    const double t = search_limits.move_seconds;
    if (t <= 0) return;
    time_cap = t;
    time_budget = t;
    soft_budget = search_limits.exact_clock ? t : t * FIXED_TIME_SOFT_SHARE;
}

// Keeps only the root moves the front-end's filter allows, in their order; all of them when it
// allows none (nothing is moved until a move is kept, so the list then stands as it was).
void Control::filter_root_moves() {
    if (search_limits.root_filter == nullptr) return;
    int kept = ROOT_FIRST_SLOT;
    for (int s = ROOT_FIRST_SLOT; s <= main.engine_list_end; ++s) {
        if (!search_limits.root_filter(main.move_from[s], main.move_to[s])) continue;
        main.move_from[kept] = main.move_from[s];
        main.move_to[kept] = main.move_to[s];
        main.move_score[kept] = main.move_score[s];
        main.root_move_material[kept] = main.root_move_material[s];
        ++kept;
    }
    if (kept > ROOT_FIRST_SLOT) main.engine_list_end = kept - 1;
}

// The engine's en-passant capture, when the game allows one now and it leaves the engine's king
// safe (by the pawn on `only_from` when that is not 0). The search never makes one, so where the
// root list is empty it is the one move left.
bool Control::legal_en_passant(int& from, int& to, int only_from) {
    const int target = main.en_passant_target();
    if (target == 0) return false;
    for (const int pawn : {target - 9, target - 11}) {
        if (only_from != 0 && pawn != only_from) continue;
        if (main.en_passant_legal<Side::Engine>(pawn, target)) {
            from = pawn;
            to = target;
            return true;
        }
    }
    return false;
}

// A book move the engine can play: one of the root list, or the en-passant capture the list lacks
// (unless the front-end's filter leaves it out).
bool Control::playable_book_move(int from, int to) {
    if (root_move_listed(from, to)) return true;
    if (search_limits.root_filter != nullptr && !search_limits.root_filter(from, to)) return false;
    int ep_from = 0, ep_to = 0;
    return legal_en_passant(ep_from, ep_to, from) && ep_to == to;
}

void print_think_remark(const char* text) { std::printf("%s\n", text); }

void print_console_thinking_line(const IterationReport& report) {
    if (report.iteration >= FIRST_THINKING_LINE)
        std::printf("%d %d %.0f %lld %s\n", report.iteration - 1, report.score, report.seconds * 100,
                    static_cast<long long>(report.nodes), report.pv);
}

// The search of think, without its way out for input that ends the game or the program.
void Control::search_position() {
    // A fresh count, clock and stop flag for this search. The helpers' counts of the last search are
    // no part of this one's (a node limit reads them at every poll).
    // The root's repetition test reads the history in the engine's colours, as it stands now.
    assert(game->force_mode == 0);
    game->searched_history.copy_repetition_window(game->history);
    const uint64_t start_pawn_key = main.pawn_key;
    main.node_count = 0;
    if (helper_threads != nullptr) helper_threads->count_from_now(true);
    main.search_aborted = SearchAborted::Running;
    last_tick_ms = clock_ms();
    elapsed_seconds = 0;
    apply_fixed_time();
    main.root_limits = {.lines = search_limits.lines, .learn = search_limits.learn};
    const bool infinite = search_limits.infinite;
    const int last_iteration = search_limits.depth > 0 && search_limits.depth < main.iteration_limit
                                   ? search_limits.depth + 1
                                   : main.iteration_limit;

    // In the opening the learn file may know the position.
    if (search_limits.read_learn_file && game->move_number - book->last_book_move_number < LEARN_PHASE_MOVES)
        book->load_learn_table(main.engine_colour);

    // The root position: lists, keys, material, evaluation, check.
    main.iteration_depth = LIST_BUILD_DEPTH;
    main.ply = 1;
    main.rebuild_piece_lists();
    main.compute_keys();
    const uint64_t start_hash_key = main.hash_key;
    main.in_check[1] = 0;
    const int material = main.set_search_piece_values();
    for (int& active : main.null_move_active) active = 0;
    main.root_score = main.evaluate(0, 0);
    // The stalemate test costs the node searches a king test per node; it is on in the late
    // endgame and wherever a side is down to king and pawns, where stalemate decides games.
    main.stalemate_check = main.game_phase > 7 || main.side_without_pieces() ? 1 : 0;
    if (main.engine_king_attacked()) main.in_check[1] = 1;

    // The root's legal moves, less those the front-end excluded.
    main.build_root_move_list(start_pawn_key, start_hash_key, material);
    filter_root_moves();
    main.rank_root_moves_by_tables(material);
    const int last_root_slot = main.engine_list_end;
    const int moves = last_root_slot - ROOT_FIRST_SLOT + 1;

    // No legal move: the driver announces the result. While pondering, a predicted reply that
    // leaves no move ends the ponder search here; but if the opponent's real move was read by
    // the poll of this very generation (a miss), the driver must still play it, or it would wait
    // for a move that has already arrived.
    if (moves <= 0) {
        const bool reply_read = game->pondering == 1 && main.search_aborted == SearchAborted::Stop;
        if (!reply_read) game->opponent_from = game->opponent_to = 0;
        game->best_from = game->best_to = 0;
        if (game->pondering == 0 && legal_en_passant(game->best_from, game->best_to)) {
            think_remark_hook("Only one move..making it straight away..");
            game->charge_move(0);
        }
        return;
    }

    // A forced move is played at once, except while pondering.
    if (moves == 1 && game->pondering == 0 && !infinite) {
        think_remark_hook("Only one move..making it straight away..");
        game->best_from = main.move_from[ROOT_FIRST_SLOT];
        game->best_to = main.move_to[ROOT_FIRST_SLOT];
        game->charge_move(0);
        return;
    }

    // The book; a book move that is not a legal root move is searched over. A Polyglot book, when
    // one is in use, replaces the compiled book and offers only moves the engine can play.
    main.node_count = 0;
    const bool book_allowed =
        search_limits.book && game->pondering == 0 && !infinite && book->book_countdown != 0;
    if (book_allowed && book->polyglot_path() != nullptr) {
        if (book->polyglot_probe(
                main, [this](int from, int to) { return playable_book_move(from, to); }, think_remark_hook,
                game->move_number, game->best_from, game->best_to)) {
            game->charge_move(BOOK_MOVE_SECONDS);
            return;
        }
    } else if (book_allowed &&
               book->book_probe(main, game->move_number, game->best_from, game->best_to) == 1) {
        game->charge_move(BOOK_MOVE_SECONDS);
        if (root_move_listed(game->best_from, game->best_to)) return;
    }

    // Iterative deepening. Until an iteration completes, the best move is the first legal root
    // move: a ponder hit that stops the search at once (past its budget) must not announce the
    // move of the previous search, made in another position.
    game->best_from = main.move_from[ROOT_FIRST_SLOT];
    game->best_to = main.move_to[ROOT_FIRST_SLOT];
    // An interface's clock has run since the search began (the learn table, the root list).
    const int searching_from_ms = clock_ms();
    if (search_limits.exact_clock && searching_from_ms > last_tick_ms)
        elapsed_seconds += (searching_from_ms - last_tick_ms) * 0.001;
    last_tick_ms = searching_from_ms;
    // Helper threads search beside this one until it ends, however it ends. A weakened search has
    // none: the dial measures its strength in this thread's nodes.
    const HelperRun helpers(weakened ? nullptr : helper_threads, main);
    int prev = main.root_score;
    int d = FIRST_ITERATION;
    main.iteration_depth = d;
    for (;;) {
        // A ponder search that has run out of depth gives up its prediction.
        if (game->pondering == 1 && d > LAST_PONDER_ITERATION) {
            think_remark_hook("Erk! Max search depth reached...");
            game->opponent_from = game->opponent_to = 0;
            return;
        }

        const int searched = main.search_iteration(prev, last_root_slot);
        const int s = search_limits.lines > 1
                          ? main.search_other_lines(d < FIRST_SEARCHED_ITERATION, searched, last_root_slot)
                          : searched;
        main.root_score = s;
        const int f = main.pv_from[1][1], g = main.pv_to[1][1];

        // Between iterations: is another one worth starting?
        if (d >= FIRST_SEARCHED_ITERATION && game->pondering == 0 && !infinite &&
            main.search_aborted == SearchAborted::Running) {
            // A front-end's fixed time is the interface's to spend: the clock's adjustments stay off.
            const bool fixed_time = search_limits.exact_clock && search_limits.move_seconds > 0;
            if (d >= SOFT_ADJUST_FROM && !fixed_time) {
                if (f == game->best_from && g == game->best_to)
                    soft_budget *= SOFT_CONFIRMED;
                else if (f != game->best_from && g != game->best_to)
                    soft_budget *= SOFT_CHANGED;
            }
            // A falling score ignores the soft limit; a losing one ignores the main budget too.
            if ((s > prev - ASPIRATION && elapsed_seconds > soft_budget) ||
                (s > LOSING_SCORE && elapsed_seconds > time_budget)) {
                game->charge_move(elapsed_seconds);
                main.search_aborted = SearchAborted::Stop;
                if (f != 0) {
                    game->best_from = f;
                    game->best_to = g;
                }
                return;
            }
        }

        // Stopped by the clock or by input during the iteration.
        main.ply = 1;
        if (main.search_aborted != SearchAborted::Running) {
            if (game->pondering == 0 && d > FIRST_SEARCHED_ITERATION) game->charge_move(elapsed_seconds);
            if (f != 0) {
                game->best_from = f;
                game->best_to = g;
            }
            return;
        }

        // The line becomes the next iteration's killers, and is reported.
        main.save_pv_as_killers();
        build_pv_text();
        if (search_limits.lines > 1)
            report_lines(main.iteration_depth);
        else
            iteration_report_hook({.iteration = main.iteration_depth,
                                   .score = main.shown_score(main.root_score),
                                   .seconds = elapsed_seconds,
                                   .nodes = searched_nodes(),
                                   .pv = pv_text,
                                   .sel_depth = main.reached_depth(),
                                   .bound = main.shown_bound(main.root_score, main.root_score_bound)});

        // An iteration whose line holds no move (every root move failed low to the
        // floor) keeps the move of the one before: no move at all would be announced as a
        // stalemate that is not there.
        prev = main.root_score;
        if (main.pv_from[1][1] != 0) {
            game->best_from = main.pv_from[1][1];
            game->best_to = main.pv_to[1][1];
        }
        if (game->pondering == 0 && !infinite && std::abs(prev) > MATE_SEEN) return;
        ++d;
        main.iteration_depth = d;
        if (d > last_iteration) return;
    }
}

int Searcher::search_iteration(int prev, int last_root_slot) {
    pv_end = iteration_depth + 1;
    sel_depth = 0;  // the iteration's own, over every line of it
    for (int row = 0; row < 5; ++row)
        for (int& cell : pv_from[row]) cell = 0;
    for (int k = 0; k < 60; ++k) pv_from[5][k] = 0;
    engine_list_end = last_root_slot;
    return iteration_depth < FIRST_SEARCHED_ITERATION ? root_first_pass()
                                                      : root_search(prev - ASPIRATION, prev + ASPIRATION);
}

int Searcher::reached_depth() const { return std::max(iteration_depth, sel_depth) - 1; }

int64_t Control::searched_nodes() const {
    return main.node_count + (helper_threads != nullptr ? helper_threads->nodes() : 0);
}

int64_t Control::searched_tb_hits() const {
    return main.tb_hits + (helper_threads != nullptr ? helper_threads->tb_hits() : 0);
}

ThinkOutcome Control::think() {
    // The tables' warmers give way while the threads search: pages faulted in beside a search slow
    // its own first touches, and the pages it needs it touches anyway. Here a first search to depth
    // 12 took 80 to 90 ms beside them on small pages, 34 ms alone, 18 ms with the tables resident;
    // on large pages, where each first touch zeroes 2 MiB, 50 to 110 ms beside them and 25 to
    // 60 ms alone (17 ms resident).
    struct WarmersHeld {
        Searcher& record;
        explicit WarmersHeld(Searcher& searcher) : record(searcher) {
            record.tt->warmer.pause();
            record.ordering->warmer.pause();
        }
        ~WarmersHeld() {
            record.tt->warmer.resume();
            record.ordering->warmer.resume();
        }
    } const held(main);
    try {
        search_position();
    } catch (const RestartGame&) {
        return ThinkOutcome::NewGame;
    } catch (const QuitProgram&) {
        return ThinkOutcome::Quit;
    }
    return game->best_from != 0 ? ThinkOutcome::Moved : ThinkOutcome::NoMove;
}

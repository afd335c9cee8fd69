// Input and clock polling from inside the search, and the engine's millisecond clock.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "control/control.h"
#include "control/helpers.h"
#include "control/input.h"
#include "movegen/movegen.h"
#include "position/board.h"
#include "position/make.h"
#include "position/position.h"
#include "search/search_thread.h"

namespace {

constexpr int TICK_MS = 100;         // time is charged only in steps longer than this ...
constexpr double CAP_STEPS = 10;     // ... or than a tenth of a hard cap under a second
constexpr uint8_t POLL_STRIDE = 16;  // the byte wraps to 0 on one call in sixteen
}  // namespace

// The step in which time is charged. A hard cap under a second needs finer steps, or a search
// with a few milliseconds to spend would run on to the first poll past 100 ms, and a short
// sudden-death clock would run out over a long game. A cap of 0 (no time control given, or no time
// left) keeps the plain step: such a search stops at the first poll past 100 ms.
int Control::charge_step_ms() {
    // A front-end's clock is read as it is: the stop between iterations sees the time spent.
    if (search_limits.exact_clock) return 0;
    if (time_cap <= 0) return TICK_MS;
    const double fine = time_cap * 1000 / CAP_STEPS;
    return fine < TICK_MS ? static_cast<int>(fine) : TICK_MS;
}

// On the engine's own time: charge the clock, stop at the hard limits, watch for a game end.
void Control::poll_own_time() {
    // Only one call in sixteen looks at the clock and the input.
    if (poll_counter != 0) {
        poll_counter += POLL_STRIDE;
        return;
    }

    // Charge the time since the last charge; a clock that went backwards charges nothing.
    const int now = clock_ms();
    if (now < last_tick_ms) {
        last_tick_ms = now;
    } else if (search_limits.exact_clock && !search_limits.infinite &&
               elapsed_seconds + (now - last_tick_ms) * 0.001 > time_cap) {
        main.search_aborted = SearchAborted::Stop;
    } else if (now - last_tick_ms > charge_step_ms()) {
        elapsed_seconds += (now - last_tick_ms) * 0.001;
        last_tick_ms = now;
        if (!search_limits.infinite && (elapsed_seconds > time_cap || elapsed_seconds > time_budget * 2))
            main.search_aborted = SearchAborted::Stop;
    }

    // Input is the front-end's business.
    if (search_limits.read_input && game->choosing_expected_reply == 0 && input_pending())
        search_input_hook(main);

    // Wait sixteen polls before charging the clock again.
    poll_counter += POLL_STRIDE;
}

// While pondering: wait for the opponent's move and judge it against the prediction.
void Control::poll_pondering() {
    // Nothing to read, already stopping, or the prediction itself is being searched for.
    if (!search_limits.read_input || !ponder_input_pending() ||
        main.search_aborted != SearchAborted::Running || game->choosing_expected_reply == 1)
        return;
    search_input_hook(main);
}

void jump_to_restart_point() { throw RestartGame{}; }

void quit_program() { throw QuitProgram{}; }

// Without a front-end's reader (a tool, a test) input is none of the search's business.
void leave_input_waiting(Searcher&) {}

void Control::ponder_hit_now() {
    game->pondering = 0;
    last_tick_ms = clock_ms();
    main.node_count = 0;
    if (helper_threads != nullptr) helper_threads->count_from_now(false);
    elapsed_seconds = 0;
}

int clock_ms() {
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

// The line reader knows whether a whole line (or end of input) is buffered or can be read at
// once; it never takes part of a line.
int input_pending() { return input_line_ready() ? 1 : 0; }

int Control::ponder_input_pending() {
    if (game->pondering == 0) return 0;
    if (ponder_enabled == 0) return 1;
    return input_pending();
}

// Runs after every whole-side generation of engine moves.
// On the engine's own time: every sixteenth call charges elapsed_seconds (in steps over 100 ms,
// finer under a hard cap below a second), sets search_aborted past time_cap or twice time_budget,
// and ends the game on "new" or "result" (jump_to_restart_point); never blocks.
// While pondering: reads lines (waiting for each) until a legal opponent move or a take-back
// word arrives. Take-back: search_aborted = 2. The expected reply (ponder hit): pondering = 0,
// move_number + 1, the time counted afresh (last_tick_ms, elapsed_seconds, node_count), and
// search_aborted = 1 if the ponder already took longer than time_budget. Any other move (miss):
// opponent_from/opponent_to hold it and search_aborted = 1.
void Control::poll_input() {
    // A node limit holds on every poll, so it overshoots by one generation at most (and by what the
    // helpers searched since they last published their counts); the helpers check it too.
    const int64_t node_limit =
        game->pondering == 0 && game->choosing_expected_reply == 0 ? search_limits.nodes : 0;
    if (helper_threads != nullptr) helper_threads->publish_main_count(main.node_count, node_limit);
    if (node_limit != 0 && searched_nodes() >= node_limit) main.search_aborted = SearchAborted::Stop;
    if (game->pondering == 0)
        poll_own_time();
    else
        poll_pondering();
}

// Test seam, used only by the input fuzzer: a fresh process polls on its first call.
void Control::reset_input_poll() { poll_counter = 0; }

Control::Control(Searcher& main, GameState& game, Book& book) : main(main), game(&game), book(&book) {
    // Every full generation of the main record's engine moves polls input and the clock, from the
    // first search on: no set-up has to remember to install it (one that forgot made a search never
    // stop).
    main.control = this;
    main.engine_moves_poll = [](MoveGen& record) { static_cast<Searcher&>(record).control->poll_input(); };
}

int search_opponent_child(Searcher& record, int beta, int alpha, int material) {
    return record.search_opponent_node(beta, alpha, material);
}

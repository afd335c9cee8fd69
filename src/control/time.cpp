// Time allocation: turns the engine's clock into the soft, main and hard limits of a search.
#include <algorithm>

#include "book/book.h"
#include "control/control.h"
#include "position/game.h"

double clock_seconds = 0;
int increment_mode = 1;
int moves_per_control = 60;
int base_minutes = 5;
int increment_seconds = 0;
double time_budget = 0;
double soft_budget = 0;
double time_cap = 0;

namespace {

constexpr double INCREMENT_SHARE = 0.03125;  // one thirty-second of the clock per move
constexpr double BOOK_FACTOR = 1.75;         // still in book: the search is rarely needed, be generous
constexpr double BUDGET_PER_SHARE = 4.0;
constexpr double PONDER_SHARE = 1.25;  // the opponent's time is partly ours when pondering
constexpr double CAP_SHARE = 0.125;    // never more than an eighth of the clock on one move
constexpr double SOFT_SHARE = 0.25;
// Low-clock factors, applied cumulatively below each threshold (seconds).
constexpr double LOW_CLOCK_1 = 8, LOW_CLOCK_2 = 4, LOW_CLOCK_3 = 2;
constexpr double LOW_FACTOR_1 = 0.5, LOW_FACTOR_2 = 0.5, LOW_FACTOR_3 = 0.03125;

// The three limits from the clock t and the per-move share.
void set_budgets(double t, double share) {
    if (book_countdown != 0) share *= BOOK_FACTOR;

    double budget = share * BUDGET_PER_SHARE;
    if (t < LOW_CLOCK_1) budget *= LOW_FACTOR_1;
    if (t < LOW_CLOCK_2) budget *= LOW_FACTOR_2;
    if (t < LOW_CLOCK_3) budget *= LOW_FACTOR_3;

    time_cap = t * CAP_SHARE;
    soft_budget = std::min(time_cap, budget * SOFT_SHARE);
    time_budget = std::min(time_cap, budget);
}

}  // namespace

// Recomputes soft_budget, time_budget and time_cap from clock_seconds, the time control,
// move_number and book_countdown; in a moves-per-period control adds the base time to
// clock_seconds when a new period begins (at move_number 1 + k * moves_per_control, k >= 1).
void allocate_time() {
    const int n = move_number;
    const int m = moves_per_control;
    double t;
    double share;
    if (increment_mode) {
        t = clock_seconds;
        share = t * INCREMENT_SHARE;
    } else {
        if (n > 1 && (n - 1) % m == 0) clock_seconds += base_minutes * 60;
        t = clock_seconds;
        // Moves left in the period, the next one included; wide, since "level" may set any
        // period length and take-backs may leave the move number below 1.
        const long long left = static_cast<long long>(m) - n % m;
        share = left == 0 ? t * 0.5 : t / static_cast<double>(left);
    }
    set_budgets(t, share);
}

void feed_clock(double own_seconds, double increment, int moves_to_go, bool ponder_allowed) {
    clock_seconds = own_seconds;
    // The game's own bookkeeping counts whole seconds; the share below keeps the fraction.
    increment_seconds = static_cast<int>(increment);
    // The next move is one of the moves to go; without a control ahead the share is that of an
    // increment game. The increment comes back after the move, so it can be spent on it.
    double share = (moves_to_go > 0 ? own_seconds / moves_to_go : own_seconds * INCREMENT_SHARE) + increment;
    if (ponder_allowed) share *= PONDER_SHARE;
    set_budgets(own_seconds, share);
}

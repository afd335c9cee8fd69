// Time allocation: turns the engine's clock into the soft, main and hard limits of a search.
#include <algorithm>

#include "book/book.h"
#include "control/control.h"
#include "position/position.h"

namespace {

constexpr double INCREMENT_SHARE = 0.03125;  // one thirty-second of the clock per move
constexpr double BOOK_FACTOR = 1.75;         // still in book: the search is rarely needed, be generous
constexpr double BUDGET_PER_SHARE = 4.0;
constexpr double CAP_SHARE = 0.125;  // never more than an eighth of the clock on one move
constexpr double SOFT_SHARE = 0.25;
// Low-clock factors, applied cumulatively below each threshold (seconds).
constexpr double LOW_CLOCK_1 = 8, LOW_CLOCK_2 = 4, LOW_CLOCK_3 = 2;
constexpr double LOW_FACTOR_1 = 0.5, LOW_FACTOR_2 = 0.5, LOW_FACTOR_3 = 0.03125;
// Sudden death (an increment control without increment): the clock must last however long the
// game runs, and every move also costs time outside the search; at the increment control's rates
// a game of 100+ moves ran the clock down to where that cost alone lost on time. So the limits
// are halved and come from the clock less a reserve that only that cost may use.
constexpr double SUDDEN_DEATH_FACTOR = 0.5;
constexpr double SUDDEN_DEATH_RESERVE = 2.0;  // seconds, at most half the clock
}  // namespace

// The three limits from the clock t and the per-move share; halved in sudden death.
void Control::set_budgets(double t, double share, bool sudden_death) {
    if (book->book_countdown != 0) share *= BOOK_FACTOR;

    double budget = share * BUDGET_PER_SHARE;
    if (t < LOW_CLOCK_1) budget *= LOW_FACTOR_1;
    if (t < LOW_CLOCK_2) budget *= LOW_FACTOR_2;
    if (t < LOW_CLOCK_3) budget *= LOW_FACTOR_3;

    time_cap = t * CAP_SHARE;
    if (sudden_death) {
        budget *= SUDDEN_DEATH_FACTOR;
        time_cap *= SUDDEN_DEATH_FACTOR;
    }
    soft_budget = std::min(time_cap, budget * SOFT_SHARE);
    time_budget = std::min(time_cap, budget);
}

// Recomputes soft_budget, time_budget and time_cap from clock_seconds, the time control,
// move_number and book_countdown (in sudden death from the clock less a reserve, and halved); in
// a moves-per-period control adds the base time to clock_seconds when a new period begins (at
// move_number 1 + k * moves_per_control, k >= 1).
void Control::allocate_time() {
    const int n = game->move_number;
    const int m = game->moves_per_control;
    double t;
    double share;
    const bool sudden_death = game->increment_mode && game->increment_seconds == 0;
    if (game->increment_mode) {
        t = game->clock_seconds;
        if (sudden_death) t -= std::min(t * 0.5, SUDDEN_DEATH_RESERVE);
        share = t * INCREMENT_SHARE;
    } else {
        if (n > 1 && (n - 1) % m == 0) game->start_period();
        t = game->clock_seconds;
        // Moves left in the period, the next one included; wide, since "level" may set any
        // period length and take-backs may leave the move number below 1.
        const long long left = static_cast<long long>(m) - n % m;
        share = left == 0 ? t * 0.5 : t / static_cast<double>(left);
    }
    set_budgets(t, share, sudden_death);
}

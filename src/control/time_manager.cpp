// The time manager of the UCI and xboard-2 front-ends.
#include "control/time_manager.h"

#include <algorithm>

#include "control/control.h"

namespace {

constexpr int HORIZON = 40;             // moves a clock without a control ahead is planned to last
constexpr int MAX_HORIZON = 50;         // a longer period is planned as this many moves
constexpr double PONDER_FACTOR = 1.25;  // a ponder hit gives time back
// Iterations grow by about three times, so a search that stops at the first iteration ending past
// soft spends about twice soft on average.
constexpr double SOFT_RATIO = 0.55;
constexpr double MAIN_RATIO = 2.0;
constexpr double HARD_RATIO = 4.0;
// The most of the clock (less the overhead) one move may take: more of it on the last move before
// a new period, otherwise little enough that the moves after it still have time to think. Neither
// comes near the whole clock: a loaded machine delays the stop by tens of milliseconds.
constexpr double LAST_MOVE_SHARE = 0.6;
constexpr double MOVE_SHARE = 0.4;
constexpr double MIN_SECONDS = 0.001;

}  // namespace

MoveTime plan_move_time(const ClockReading& clock) {
    const double t = std::max(clock.time_left, 0.0);
    const double increment = std::max(clock.increment, 0.0);
    const double overhead = std::max(clock.overhead, 0.0);
    const int moves = clock.moves_to_go > 0 ? std::min(clock.moves_to_go, MAX_HORIZON) : HORIZON;

    // 1. The time of the moves to go: the clock, the increments of the moves after this one, less
    //    the overhead of every move. In sudden death the overheads of the horizon are never spent
    //    on thinking: below them every move is answered at once, and what they keep lasts for
    //    hundreds of such answers however long the game goes on.
    const double pool = std::max(t + (increment - overhead) * (moves - 1) - overhead, 0.0);
    double optimum = pool / moves;
    if (clock.ponder) optimum *= PONDER_FACTOR;

    // 2. The hard stop keeps the overhead and a good part of the clock.
    const double share = clock.moves_to_go == 1 ? LAST_MOVE_SHARE : MOVE_SHARE;
    const double limit = std::max(t - overhead, 0.0) * share;
    const double hard = std::max(std::min(optimum * HARD_RATIO, limit), MIN_SECONDS);
    const double main = std::min(optimum * MAIN_RATIO, hard);
    const double soft = std::min(optimum * SOFT_RATIO, main);
    return {std::min(optimum, hard), soft, main, hard};
}

void use_move_time(Control& control, const ClockReading& clock) {
    const MoveTime plan = plan_move_time(clock);
    control.game->set_clock(clock.time_left);
    control.game->increment_seconds = static_cast<int>(clock.increment);
    control.soft_budget = plan.soft;
    control.time_budget = plan.main;
    control.time_cap = plan.hard;
}

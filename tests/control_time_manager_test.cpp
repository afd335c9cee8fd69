// The front-ends' time manager: the budgets of one move from a reported clock, their order and
// bounds, and whole games played on its budgets without running out of time.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "control/control.h"
#include "control/time_manager.h"
#include "support/record.h"

namespace {

struct Case {
    const char* name;
    ClockReading clock;
    double optimum, soft, main, hard;
};

// Worked by hand. The moves to go are at most 50, and 40 without a control ahead. The pool is the
// clock plus (increment - overhead) for each move after this one, less one overhead, never below
// zero; the optimum is the pool over the moves (a quarter more with pondering). The hard limit is
// the smaller of four optimums and a share of (clock - overhead), the share being six tenths with
// one move to go and four tenths with more, and never under a millisecond. The main budget is the
// smaller of two optimums and the hard limit; the soft budget the smaller of 0.55 optimum and main.
const Case CASES[] = {
    {"sudden_death_60s", {60, 0, 0, 0.01, false}, 59.6 / 40, 59.6 / 40 * 0.55, 59.6 / 20, 59.6 / 10},
    {"sudden_death_60s_ponder", {60, 0, 0, 0.01, true}, 1.8625, 1.8625 * 0.55, 3.725, 7.45},
    {"increment_2s", {2, 0.02, 0, 0.01, false}, 2.38 / 40, 2.38 / 40 * 0.55, 2.38 / 20, 2.38 / 10},
    {"increment_60s", {60, 0.6, 0, 0.01, false}, 83.0 / 40, 83.0 / 40 * 0.55, 83.0 / 20, 83.0 / 10},
    {"moves_to_go_20", {60, 0, 20, 0.01, false}, 2.99, 2.99 * 0.55, 5.98, 11.96},
    // Longer periods are planned as 50 moves.
    {"moves_to_go_100", {60, 0, 100, 0, false}, 1.2, 0.66, 2.4, 4.8},
    // The last move of a period may take most of the clock: the next period's time comes after it.
    {"one_move_to_go", {3, 0, 1, 0.01, false}, 1.794, 2.99 * 0.55, 1.794, 1.794},
    // The clock less the overhead caps what a move spends, however large the increment.
    {"increment_larger_than_clock", {2, 5, 0, 0.01, false}, 0.796, 0.796, 0.796, 0.796},
    // Less than the overheads of the horizon in sudden death: answer at once.
    {"tiny_sudden_death", {0.3, 0, 0, 0.01, false}, 0, 0, 0, 0.001},
    {"tiny_with_increment", {0.05, 0.1, 0, 0.01, false}, 0.016, 0.016, 0.016, 0.016},
    {"overhead_above_clock", {0.05, 0, 0, 0.1, false}, 0, 0, 0, 0.001},
    {"overhead_above_clock_increment", {0.05, 0.5, 0, 0.1, false}, 0.001, 0.001, 0.001, 0.001},
    {"empty_clock", {0, 0, 0, 0.01, false}, 0, 0, 0, 0.001},
    {"negative_clock", {-1, 0, 3, 0, false}, 0, 0, 0, 0.001},
    {"no_overhead", {10, 0, 0, 0, false}, 0.25, 0.1375, 0.5, 1},
};

TEST(PlanMoveTime, BudgetsFromTheClock) {
    for (const Case& c : CASES) {
        const MoveTime t = plan_move_time(c.clock);
        EXPECT_NEAR(t.optimum, c.optimum, 1e-9) << c.name;
        EXPECT_NEAR(t.soft, c.soft, 1e-9) << c.name;
        EXPECT_NEAR(t.main, c.main, 1e-9) << c.name;
        EXPECT_NEAR(t.hard, c.hard, 1e-9) << c.name;
    }
}

// Over a grid of clocks: the budgets are ordered, the hard limit leaves the overhead and most of the
// clock, and more time, a larger increment or a smaller overhead never gives less.
TEST(PlanMoveTime, OrderedBoundedAndMonotone) {
    const double clocks[] = {0, 0.005, 0.02, 0.1, 0.5, 1, 2, 8, 30, 60, 600, 36000};
    const double increments[] = {0, 0.01, 0.1, 1, 30};
    const int to_go[] = {0, 1, 2, 5, 40, 1000};
    const double overheads[] = {0, 0.01, 0.1, 1, 5};
    for (double inc : increments)
        for (int mtg : to_go)
            for (double oh : overheads)
                for (bool ponder : {false, true}) {
                    MoveTime before{0, 0, 0, 0};
                    for (double t : clocks) {
                        const ClockReading clock{t, inc, mtg, oh, ponder};
                        const MoveTime m = plan_move_time(clock);
                        const auto where = ::testing::Message() << t << " " << inc << " " << mtg << " " << oh;
                        EXPECT_LE(0, m.soft) << where;
                        EXPECT_LE(m.soft, m.main) << where;
                        EXPECT_LE(m.main, m.hard) << where;
                        EXPECT_LE(m.optimum, m.hard) << where;
                        EXPECT_GE(m.hard, 0.001) << where;
                        EXPECT_LE(m.hard, std::max(0.6 * (t - oh), 0.001)) << where;
                        if (mtg != 1) {
                            EXPECT_LE(m.hard, std::max(0.4 * (t - oh), 0.001)) << where;
                        }
                        EXPECT_GE(m.hard, before.hard) << where;
                        EXPECT_GE(m.soft, before.soft) << where;
                        before = m;

                        const MoveTime more_increment = plan_move_time({t, inc + 0.5, mtg, oh, ponder});
                        EXPECT_GE(more_increment.hard, m.hard) << where;
                        EXPECT_GE(more_increment.soft, m.soft) << where;
                        const MoveTime more_overhead = plan_move_time({t, inc, mtg, oh + 0.05, ponder});
                        EXPECT_LE(more_overhead.hard, m.hard) << where;
                        EXPECT_LE(more_overhead.soft, m.soft) << where;
                    }
                }
}

// A game on the budgets: each move spends `spent(budgets)` and `latency` more, the clock gains the
// increment after it and a period's base time after its last move. Returns the lowest clock seen
// after a move (negative: lost on time) and the clock at the end.
struct Control {
    const char* name;
    double base, increment;
    int period;  // moves per period; 0: the whole game
};

struct Played {
    double lowest, last;
};

template <typename Spend>
Played play(const Control& c, int moves, double overhead, double latency, Spend spent) {
    double t = c.base;
    Played p{t, t};
    for (int k = 0; k < moves; ++k) {
        const int to_go = c.period > 0 ? c.period - k % c.period : 0;
        t -= spent(plan_move_time({t, c.increment, to_go, overhead, false})) + latency;
        p.lowest = std::min(p.lowest, t);
        t += c.increment;
        if (c.period > 0 && (k + 1) % c.period == 0) t += c.base;
    }
    p.last = t;
    return p;
}

const Control CONTROLS[] = {
    {"1s+0.01s", 1, 0.01, 0}, {"1s", 1, 0, 0},          {"40/1s", 1, 0, 40},
    {"2s+0.02s", 2, 0.02, 0}, {"8s+0.08s", 8, 0.08, 0}, {"60s", 60, 0, 0},
    {"40/60s", 60, 0, 40},    {"60s+0.6s", 60, 0.6, 0}, {"5/1s+0.01s", 1, 0.01, 5},
};

TEST(PlanMoveTime, LongGamesNeverRunOutOfTime) {
    for (const Control& c : CONTROLS) {
        // A search stopped only by the hard limit on every move, 2 ms of messages each: 150 moves.
        EXPECT_GT(play(c, 150, 0.01, 0.002, [](const MoveTime& m) { return m.hard; }).lowest, 0) << c.name;
        // A search that runs to the main budget on every move: 200 moves.
        EXPECT_GT(play(c, 200, 0.01, 0.002, [](const MoveTime& m) { return m.main; }).lowest, 0) << c.name;
    }
}

TEST(PlanMoveTime, TheClockIsUsed) {
    // Iterations that end at about twice the soft budget: after 60 moves less than half of the base
    // time is left, where the clock is not refilled by a period (in sudden death, half of what is
    // beyond the overheads of 40 moves, which are kept for answers at once).
    for (const Control& c : CONTROLS) {
        if (c.period > 0) continue;
        const Played p = play(c, 60, 0.01, 0, [](const MoveTime& m) { return std::min(2 * m.soft, m.hard); });
        EXPECT_GT(p.lowest, 0) << c.name;
        const double kept = c.increment > 0 ? 0 : 40 * 0.01;
        EXPECT_LT(p.last, kept + (c.base - kept) / 2) << c.name;
    }
}

// A front-end's reading sets the control's clock and its three limits as planned, whatever the
// console's book countdown says (the front-ends' manager has no book factor); the increment is kept
// in whole seconds.
TEST(UseMoveTime, SetsTheSearchBudgetsAndTheClock) {
    ::Control& control = rec;  // the engine's control, not the time control above
    for (const Case& c : CASES)
        for (int book_countdown : {0, 2}) {
            control.book->book_countdown = book_countdown;
            use_move_time(control, c.clock);
            EXPECT_NEAR(control.soft_budget, c.soft, 1e-9) << c.name;
            EXPECT_NEAR(control.time_budget, c.main, 1e-9) << c.name;
            EXPECT_NEAR(control.time_cap, c.hard, 1e-9) << c.name;
            EXPECT_DOUBLE_EQ(control.game->clock_seconds, c.clock.time_left) << c.name;
        }
    control.book->book_countdown = 0;
    for (auto [increment, whole] : {std::pair{0.25, 0}, {2.5, 2}, {5.0, 5}}) {
        use_move_time(control, {30, increment, 0, 0.02, false});
        EXPECT_EQ(control.game->increment_seconds, whole) << increment;
    }
    control.game->increment_seconds = 0;
}

}  // namespace

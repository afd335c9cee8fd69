// Time allocation: the per-move share, the book and low-clock factors, the caps, and the new
// period's base time.
#include <gtest/gtest.h>

#include <climits>

#include "book/book.h"
#include "control/control.h"
#include "driver/driver.h"
#include "support/record.h"

namespace {

struct Control {
    int increment_mode, moves_per_control, base_minutes, increment_seconds;
};

struct Allocation {
    const char* name;
    Control control;
    double clock;
    int move_number;
    int book_countdown;
    double time_cap, time_budget, soft_budget, clock_after;
};

void allocate(const Allocation& a) {
    rec.increment_mode = a.control.increment_mode;
    rec.moves_per_control = a.control.moves_per_control;
    rec.base_seconds = a.control.base_minutes * 60.0;
    rec.increment_seconds = a.control.increment_seconds;
    rec.clock_seconds = a.clock;
    rec.move_number = a.move_number;
    rec.book_countdown = a.book_countdown;
    rec.allocate_time();
}

constexpr Control FORTY_IN_FIVE{0, 40, 5, 0};
constexpr Control INCREMENT{1, 120, 2, 12};
constexpr Control SUDDEN_DEATH{1, 120, 0, 0};  // "level 0 0:20 0": no increment

// Expected values worked by hand from the share P and the budget B = 4P (with its low-clock
// factors): soft = min(cap, B/4), budget = min(cap, B), cap = clock/8.
const Allocation CASES[] = {
    // 40 moves in 5 minutes at the game start: r = 39, P = 300/39, book x1.75.
    {"period_start_in_book", FORTY_IN_FIVE, 300, 1, 2, 37.5, 37.5, 300.0 / 39 * 1.75, 300},
    {"period_start_no_book", FORTY_IN_FIVE, 300, 1, 0, 37.5, 300.0 / 39 * 4, 300.0 / 39, 300},
    // Increment control: P = 60/32 = 1.875, B = 7.5.
    {"increment_60s", INCREMENT, 60, 7, 0, 7.5, 7.5, 1.875, 60},
    // Below 8 s the budget halves, below 4 s again, below 2 s it is divided by 32 as well.
    {"increment_7s", INCREMENT, 7, 7, 0, 0.875, 7.0 / 8 * 0.5, 7.0 / 32 * 0.5, 7},
    {"increment_3s", INCREMENT, 3, 7, 0, 0.375, 3.0 / 8 * 0.25, 3.0 / 32 * 0.25, 3},
    {"increment_1_5s", INCREMENT, 1.5, 7, 0, 0.1875, 1.5 / 8 / 4 / 32, 1.5 / 32 / 4 / 32, 1.5},
    // Last move of a period: r = 40 - 39 = 1, the whole clock is the share, capped at 1/8.
    {"period_last_move", FORTY_IN_FIVE, 20, 39, 0, 2.5, 2.5, 2.5, 20},
    // N = 41: the engine's 40th move is played, so the next period's 300 s arrive first.
    {"new_period", FORTY_IN_FIVE, 10, 41, 0, 310.0 / 8, 310.0 / 39 * 4, 310.0 / 39, 310},
    // r would be 0 only for N mod M = M, which cannot happen; N = 40 gives r = 40.
    {"period_n_40", FORTY_IN_FIVE, 100, 40, 0, 12.5, 10, 2.5, 100},
    // "level" takes any period length and take-backs can leave the move number below 1: the
    // moves left (2^31 here) must not overflow.
    {"longest_period_after_take_backs",
     {0, 2147483647, 5, 0},
     300,
     -1,
     0,
     37.5,
     300.0 / 2147483648.0 * 4,
     300.0 / 2147483648.0,
     300},
    // A new period of the longest base time "level" accepts, and of any int a caller might set:
    // minutes times 60 is counted in double, so neither overflows.
    {"largest_level_base_time", {0, 1, MAX_BASE_MINUTES, 0}, 0, 2, 0, 7.5e6, 7.5e6, 7.5e6, 6e7},
    {"int_max_base_time",
     {0, 1, INT_MAX, 0},
     0,
     2,
     0,
     INT_MAX * 60.0 / 8,
     INT_MAX * 60.0 / 8,
     INT_MAX * 60.0 / 8,
     INT_MAX * 60.0},
    {"int_min_base_time",
     {0, 1, INT_MIN, 0},
     0,
     2,
     0,
     INT_MIN * 60.0 / 8,
     INT_MIN * 60.0 / 8,
     INT_MIN * 60.0 / 8,
     INT_MIN * 60.0},
    // A clock of 0 (no level command) gives all-zero limits.
    {"empty_clock", INCREMENT, 0, 2, 0, 0, 0, 0, 0},
    {"empty_clock_sudden_death", SUDDEN_DEATH, 0, 2, 0, 0, 0, 0, 0},
    // Sudden death: the increment control's limits from the clock less a reserve (2 s, at most half
    // the clock), halved.
    {"sudden_death_20s", SUDDEN_DEATH, 20, 7, 0, 18.0 / 16, 18.0 / 16, 18.0 / 32 / 2, 20},
    {"sudden_death_7s", SUDDEN_DEATH, 7, 7, 0, 5.0 / 16, 5.0 / 8 * 0.5 / 2, 5.0 / 32 * 0.5 / 2, 7},
    {"sudden_death_0_33s", SUDDEN_DEATH, 0.33, 90, 0, 0.165 / 16, 0.165 / 8 / 4 / 32 / 2,
     0.165 / 32 / 4 / 32 / 2, 0.33},
};

class AllocateTime : public ::testing::TestWithParam<Allocation> {};

TEST_P(AllocateTime, GivesTheWorkedLimits) {
    const Allocation& a = GetParam();
    allocate(a);
    EXPECT_NEAR(rec.time_cap, a.time_cap, 1e-9);
    EXPECT_NEAR(rec.time_budget, a.time_budget, 1e-9);
    EXPECT_NEAR(rec.soft_budget, a.soft_budget, 1e-9);
    EXPECT_NEAR(rec.clock_seconds, a.clock_after, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, AllocateTime, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AllocateTime, NewPeriodBaseTimeIsAddedAgainOnASecondAllocationAtTheSameMove) {
    allocate({"", FORTY_IN_FIVE, 10, 41, 0, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(rec.clock_seconds, 310);
    rec.allocate_time();  // e.g. after a "time" command during the same move
    EXPECT_DOUBLE_EQ(rec.clock_seconds, 610);
    rec.move_number = 42;
    rec.allocate_time();
    EXPECT_DOUBLE_EQ(rec.clock_seconds, 610);
}

TEST(AllocateTime, FirstMoveOfTheGameGetsNoBaseTimeAdded) {
    allocate({"", FORTY_IN_FIVE, 300, 1, 0, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(rec.clock_seconds, 300);
}

}  // namespace

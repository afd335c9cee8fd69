// The input poll inside the search: on the engine's own time (one call in sixteen, time charged in
// steps over 100 ms, the hard limits, "new"/"result" end the game, other lines dropped), and while
// pondering (hit, miss, take-back, the empty line, under-promotion, a late hit).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "control/control.h"
#include "driver/driver.h"
#include "movegen/movegen.h"
#include "position/board.h"
#include "position/make.h"
#include "search/state.h"
#include "support/control_setup.h"
#include "support/position_fixture.h"

namespace {

int sq(const char* name) { return square_from_coordinates(name[0], name[1]); }

// The engine (white) has moved; black is to reply, and e7e5 is the expected reply.
void start_pondering() {
    ASSERT_TRUE(use_input_pipe());
    control_init();
    set_position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", 0);
    build_opponent_move_list();
    pondering = 1;
    ponder_enabled = 1;
    choosing_expected_reply = 0;
    search_aborted = 0;
    expected_from = sq("e7");
    expected_to = sq("e5");
    opponent_from = opponent_to = 0;
    move_number = 10;
    time_budget = 5;
    last_tick_ms = clock_ms();
    elapsed_seconds = 3;
    node_count = 1234;
}

std::string poll_capturing() {
    testing::internal::CaptureStdout();
    poll_input();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// No set-up installs the poll: a program that has it polls from its start, so that no search can
// run unwatched by the clock and the input.
TEST(PollInstalled, EveryEngineGenerationPollsFromProgramStart) { EXPECT_EQ(engine_moves_poll, &poll_input); }

// ---- While pondering ---------------------------------------------------------------------------

struct PonderCase {
    const char* name;
    const char* typed;
    const char* printed;
    int search_aborted;
    int pondering;     // 0 after a hit
    const char* from;  // the opponent's move as parsed ("" when none)
    const char* to;
};

const PonderCase PONDER_CASES[] = {
    {"expected_move_is_a_hit", "e7e5\n", "0 0 0 0 ?\n", 0, 0, "e7", "e5"},
    {"empty_line_plays_the_expected_move", "\n", "You're playing e7e5? Ok..\n0 0 0 0 ?\n", 0, 0, "e7", "e5"},
    {"other_move_is_a_miss", "d7d5\n", "", 1, 1, "d7", "d5"},
    {"junk_and_illegal_moves_are_skipped", "e7e4\nxyzzy\nd7d6\n", "", 1, 1, "d7", "d6"},
    {"under_promotion_suffix_is_a_miss", "e7e5n\n", "", 1, 1, "e7", "e5"},
    {"undo_stops_for_a_take_back", "undo\n", "", 2, 1, "", ""},
    {"remove_stops_for_a_take_back", "REMOVE\n", "", 2, 1, "", ""},
};

class PollWhilePondering : public ::testing::TestWithParam<PonderCase> {};

TEST_P(PollWhilePondering, JudgesTheTypedLine) {
    const PonderCase& c = GetParam();
    start_pondering();
    ASSERT_TRUE(type_lines(c.typed));

    EXPECT_EQ(poll_capturing(), c.printed);
    EXPECT_EQ(search_aborted, c.search_aborted);
    EXPECT_EQ(pondering, c.pondering);
    EXPECT_EQ(opponent_from, *c.from ? sq(c.from) : 0);
    EXPECT_EQ(opponent_to, *c.to ? sq(c.to) : 0);
    if (c.pondering == 0) {
        EXPECT_EQ(move_number, 11);
        EXPECT_EQ(elapsed_seconds, 0) << "the real search's time counts from the hit";
        EXPECT_EQ(node_count, 0);
    } else {
        EXPECT_EQ(move_number, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PollWhilePondering, ::testing::ValuesIn(PONDER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PollWhilePondering, HitAfterPonderingLongerThanTheBudgetMovesAtOnce) {
    start_pondering();
    time_budget = 1;
    last_tick_ms = clock_ms() - 2500;  // two whole seconds pondered
    ASSERT_TRUE(type_lines("e7e5\n"));
    EXPECT_EQ(poll_capturing(), "making move straight away..\n0 0 0 0 ?\n");
    EXPECT_EQ(pondering, 0);
    EXPECT_EQ(search_aborted, 1);
}

TEST(PollWhilePondering, ReturnsAtOnceWithoutInputOrWhenStopping) {
    start_pondering();
    EXPECT_EQ(poll_capturing(), "");  // nothing typed: must not wait
    EXPECT_EQ(pondering, 1);

    search_aborted = 1;
    ASSERT_TRUE(type_lines("e7e5\n"));
    poll_input();  // already stopping: the line stays for the driver
    EXPECT_EQ(pondering, 1);
    search_aborted = 0;
    choosing_expected_reply = 1;
    poll_input();  // choosing the prediction: no input is read
    EXPECT_EQ(pondering, 1);
    choosing_expected_reply = 0;
    poll_input();
    EXPECT_EQ(pondering, 0) << "the line was still there";
}

// ---- On the engine's own time ----------------------------------------------------------------

// Calls the poll until the call that examines the clock and input (one in sixteen) has run;
// returns how many calls that took, or -1 if the game was ended on that call.
int poll_until_examined() {
    for (int calls = 1; calls <= 16; ++calls) {
        const int before_tick = last_tick_ms;
        try {
            poll_input();
        } catch (...) {
            return -1;
        }
        if (last_tick_ms != before_tick) return calls;
    }
    return 0;
}

void start_thinking() {
    ASSERT_TRUE(use_input_pipe());
    control_init();
    pondering = 0;
    choosing_expected_reply = 0;
    search_aborted = 0;
    time_cap = 10;
    time_budget = 5;
    elapsed_seconds = 0;
}

TEST(PollOnOwnTime, ChargesTimeInStepsOverATenthAndStopsAtTheHardLimits) {
    start_thinking();
    // Find the examining call: with 150 ms to charge, it moves last_tick_ms.
    last_tick_ms = clock_ms() - 150;
    ASSERT_GT(poll_until_examined(), 0);
    EXPECT_NEAR(elapsed_seconds, 0.15, 0.05);
    EXPECT_EQ(search_aborted, 0);

    // The next fifteen calls look at nothing, the sixteenth does.
    last_tick_ms = clock_ms() - 400;
    EXPECT_EQ(poll_until_examined(), 16);
    EXPECT_NEAR(elapsed_seconds, 0.55, 0.1);

    // Past twice the main budget (or the cap) the search is stopped.
    time_budget = 0.3;
    last_tick_ms = clock_ms() - 200;
    EXPECT_EQ(poll_until_examined(), 16);
    EXPECT_EQ(search_aborted, 1);

    search_aborted = 0;
    time_budget = 5;
    time_cap = 0.9;
    last_tick_ms = clock_ms() - 200;
    EXPECT_EQ(poll_until_examined(), 16);
    EXPECT_EQ(search_aborted, 1);
}

TEST(PollOnOwnTime, HardCapsUnderASecondAreChargedInFineSteps) {
    // The step is a tenth of a cap under a second (else 100 ms); with no clock at all (cap 0) it
    // stays 100 ms, so such a search still stops at the first poll past a tenth of a second.
    struct Case {
        double cap, budget;
        int waited_ms;
        bool charged, aborted;
    };
    const Case cases[] = {
        {0.04, 0.0003, 10, true, true},  // 0.33 s left: a 4 ms step
        {0.09, 0.001, 3, false, false},  // 9 ms step, 3 ms waited
        {0.5, 0.4, 60, true, false},     // 50 ms step, within both limits
        {0.5, 0.02, 60, true, true},     // past twice the budget
        {2.5, 2.5, 60, false, false},    // a cap over a second: the plain step
        {0, 0, 60, false, false},        // no clock: the plain step ...
        {0, 0, 150, true, true},         // ... and the stop past it
    };
    for (const Case& c : cases) {
        start_thinking();
        last_tick_ms = clock_ms() - 150;
        ASSERT_GT(poll_until_examined(), 0);  // in phase: the 16th call examines
        time_cap = c.cap;
        time_budget = c.budget;
        elapsed_seconds = 0;
        search_aborted = 0;
        const int tick = clock_ms() - c.waited_ms;
        last_tick_ms = tick;
        for (int i = 0; i < 16; ++i) poll_input();
        EXPECT_EQ(last_tick_ms != tick, c.charged) << c.cap << " " << c.waited_ms;
        EXPECT_EQ(search_aborted, c.aborted ? 1 : 0) << c.cap << " " << c.waited_ms;
    }
}

TEST(PollOnOwnTime, AnInterfacesClockIsChargedAtEveryLookAndStopsAtTheCap) {
    // An interface's clock (exact_clock): a few milliseconds are charged at once, so the stop
    // between iterations sees them; past the cap the search stops, whatever was charged before.
    struct Case {
        double cap;
        int waited_ms;
        bool charged, aborted;
    };
    const Case cases[] = {
        {10, 5, true, false},     // far below the cap: charged, though far below any step
        {0.5, 30, true, false},   // a cap under a second: charged as well
        {0.02, 30, false, true},  // past the cap: stopped
    };
    for (const Case& c : cases) {
        start_thinking();
        last_tick_ms = clock_ms() - 150;
        ASSERT_GT(poll_until_examined(), 0);  // in phase: the 16th call examines
        search_limits.exact_clock = true;
        time_cap = c.cap;
        time_budget = c.cap;
        elapsed_seconds = 0;
        search_aborted = 0;
        const int tick = clock_ms() - c.waited_ms;
        last_tick_ms = tick;
        for (int i = 0; i < 16; ++i) poll_input();
        search_limits = SearchLimits{};
        EXPECT_EQ(last_tick_ms != tick, c.charged) << c.cap << " " << c.waited_ms;
        if (c.charged) {
            EXPECT_NEAR(elapsed_seconds, c.waited_ms * 0.001, 0.02) << c.cap;
        }
        EXPECT_EQ(search_aborted, c.aborted ? 1 : 0) << c.cap << " " << c.waited_ms;
    }
}

TEST(PollOnOwnTime, ShortIntervalsAndABackwardClockChargeNothing) {
    start_thinking();
    last_tick_ms = clock_ms() - 150;
    ASSERT_GT(poll_until_examined(), 0);  // in phase
    const double charged = elapsed_seconds;

    // 50 ms: too short to charge; last_tick_ms keeps its value.
    const int tick = clock_ms() - 50;
    last_tick_ms = tick;
    for (int i = 0; i < 16; ++i) poll_input();
    EXPECT_EQ(last_tick_ms, tick);
    EXPECT_EQ(elapsed_seconds, charged);

    // A tick in the future (the clock went backwards): moved to now, nothing charged.
    last_tick_ms = clock_ms() + 100000;
    EXPECT_EQ(poll_until_examined(), 16);
    EXPECT_LE(last_tick_ms, clock_ms());
    EXPECT_EQ(elapsed_seconds, charged);
}

TEST(PollOnOwnTime, NewOrResultEndsTheGameOtherLinesAreDropped) {
    start_thinking();
    last_tick_ms = clock_ms() - 150;
    ASSERT_GT(poll_until_examined(), 0);  // in phase: the next examining call is the 16th

    clock_seconds = 42;
    ASSERT_TRUE(type_lines("time 500\n"));
    last_tick_ms = clock_ms() - 150;
    EXPECT_EQ(poll_until_examined(), 16);
    EXPECT_EQ(clock_seconds, 42) << "a time line while thinking is read and lost";

    // The jump leaves the step counter where it was, so after "new" the very next call reads.
    const struct {
        const char* line;
        int calls;
    } ends[] = {{"new\n", 16}, {"result 1-0\n", 1}};
    for (const auto& [line, expected_calls] : ends) {
        ASSERT_TRUE(type_lines(line));
        testing::internal::CaptureStdout();
        int calls = 0;
        bool ended = false;
        for (; calls < 16 && !ended; ++calls) {
            try {
                poll_input();
            } catch (...) {
                ended = true;
            }
        }
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Got new or result command.. game over..\n")
            << line;
        EXPECT_TRUE(ended) << line;
        EXPECT_EQ(calls, expected_calls) << line;
    }

    // Choosing the expected reply: nothing is read.
    poll_input();  // the reading call, with nothing typed: the counter moves on
    choosing_expected_reply = 1;
    ASSERT_TRUE(type_lines("new\n"));
    int ended = 0;
    for (int i = 0; i < 32; ++i) {
        try {
            poll_input();
        } catch (...) {
            ++ended;
        }
    }
    EXPECT_EQ(ended, 0);
    choosing_expected_reply = 0;
    ended = 0;
    for (int i = 0; i < 16; ++i) {
        try {
            poll_input();
        } catch (...) {
            ++ended;
        }
    }
    EXPECT_EQ(ended, 1) << "the line waited for the next reading call";
}

}  // namespace

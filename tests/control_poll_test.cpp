// The input poll inside the search: on the engine's own time (one call in sixteen, time charged in
// steps over 100 ms, the hard limits, "new"/"result" end the game, other lines dropped), and while
// pondering (hit, miss, take-back, the empty line, under-promotion, a late hit).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "control/control.h"
#include "driver/driver.h"
#include "movegen/movegen.h"
#include "position/board.h"
#include "position/make.h"
#include "search/search_thread.h"
#include "support/control_setup.h"
#include "support/position_fixture.h"
#include "support/record.h"

namespace {

int sq(const char* name) { return rec.square_from_coordinates(name[0], name[1]); }

// The engine (white) has moved; black is to reply, and e7e5 is the expected reply.
void start_pondering() {
    ASSERT_TRUE(use_input_pipe());
    control_init();
    set_position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", 0);
    rec.build_opponent_move_list();
    rec.pondering = 1;
    rec.ponder_enabled = 1;
    rec.choosing_expected_reply = 0;
    rec.search_aborted = SearchAborted::Running;
    rec.expected_from = sq("e7");
    rec.expected_to = sq("e5");
    rec.opponent_from = rec.opponent_to = 0;
    rec.move_number = 10;
    rec.time_budget = 5;
    rec.last_tick_ms = clock_ms();
    rec.elapsed_seconds = 3;
    rec.node_count = 1234;
}

std::string poll_capturing() {
    testing::internal::CaptureStdout();
    rec.poll_input();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// No set-up installs the poll: a program that has it polls from its start, so that no search can
// run unwatched by the clock and the input.
TEST(PollInstalled, EveryEngineGenerationPollsFromProgramStart) {
    // A record as built, nothing installed: its first engine generation polls, so a node limit
    // already reached stops the search.
    const auto fresh = std::make_unique<Game>();
    fresh->new_game_setup();
    build_attack_tables();
    fresh->rebuild_piece_lists();
    fresh->compute_keys();
    fresh->ply = 1;
    fresh->iteration_depth = 3;
    fresh->search_limits.nodes = 10;
    fresh->node_count = 10;
    fresh->generate_engine_moves();
    EXPECT_EQ(fresh->search_aborted, SearchAborted::Stop);
    // Below the limit the same poll lets the search run.
    fresh->search_aborted = SearchAborted::Running;
    fresh->node_count = 9;
    fresh->generate_engine_moves();
    EXPECT_EQ(fresh->search_aborted, SearchAborted::Running);
}

// ---- While pondering ---------------------------------------------------------------------------

struct PonderCase {
    const char* name;
    const char* typed;
    const char* printed;
    SearchAborted search_aborted;
    int pondering;     // 0 after a hit
    const char* from;  // the opponent's move as parsed ("" when none)
    const char* to;
};

const PonderCase PONDER_CASES[] = {
    {"expected_move_is_a_hit", "e7e5\n", "0 0 0 0 ?\n", SearchAborted::Running, 0, "e7", "e5"},
    {"empty_line_plays_the_expected_move", "\n", "You're playing e7e5? Ok..\n0 0 0 0 ?\n",
     SearchAborted::Running, 0, "e7", "e5"},
    {"other_move_is_a_miss", "d7d5\n", "", SearchAborted::Stop, 1, "d7", "d5"},
    {"junk_and_illegal_moves_are_skipped", "e7e4\nxyzzy\nd7d6\n", "", SearchAborted::Stop, 1, "d7", "d6"},
    {"under_promotion_suffix_is_a_miss", "e7e5n\n", "", SearchAborted::Stop, 1, "e7", "e5"},
    {"undo_stops_for_a_take_back", "undo\n", "", SearchAborted::TakeBack, 1, "", ""},
    {"remove_stops_for_a_take_back", "REMOVE\n", "", SearchAborted::TakeBack, 1, "", ""},
};

class PollWhilePondering : public ::testing::TestWithParam<PonderCase> {};

TEST_P(PollWhilePondering, JudgesTheTypedLine) {
    const PonderCase& c = GetParam();
    start_pondering();
    ASSERT_TRUE(type_lines(c.typed));

    EXPECT_EQ(poll_capturing(), c.printed);
    EXPECT_EQ(rec.search_aborted, c.search_aborted);
    EXPECT_EQ(rec.pondering, c.pondering);
    EXPECT_EQ(rec.opponent_from, *c.from ? sq(c.from) : 0);
    EXPECT_EQ(rec.opponent_to, *c.to ? sq(c.to) : 0);
    if (c.pondering == 0) {
        EXPECT_EQ(rec.move_number, 11);
        EXPECT_EQ(rec.elapsed_seconds, 0) << "the real search's time counts from the hit";
        EXPECT_EQ(rec.node_count, 0);
    } else {
        EXPECT_EQ(rec.move_number, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PollWhilePondering, ::testing::ValuesIn(PONDER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PollWhilePondering, HitAfterPonderingLongerThanTheBudgetMovesAtOnce) {
    start_pondering();
    rec.time_budget = 1;
    rec.last_tick_ms = clock_ms() - 2500;  // two whole seconds pondered
    ASSERT_TRUE(type_lines("e7e5\n"));
    EXPECT_EQ(poll_capturing(), "making move straight away..\n0 0 0 0 ?\n");
    EXPECT_EQ(rec.pondering, 0);
    EXPECT_EQ(rec.search_aborted, SearchAborted::Stop);
}

TEST(PollWhilePondering, ReturnsAtOnceWithoutInputOrWhenStopping) {
    start_pondering();
    EXPECT_EQ(poll_capturing(), "");  // nothing typed: must not wait
    EXPECT_EQ(rec.pondering, 1);

    rec.search_aborted = SearchAborted::Stop;
    ASSERT_TRUE(type_lines("e7e5\n"));
    rec.poll_input();  // already stopping: the line stays for the driver
    EXPECT_EQ(rec.pondering, 1);
    rec.search_aborted = SearchAborted::Running;
    rec.choosing_expected_reply = 1;
    rec.poll_input();  // choosing the prediction: no input is read
    EXPECT_EQ(rec.pondering, 1);
    rec.choosing_expected_reply = 0;
    rec.search_limits.read_input = false;
    rec.poll_input();  // a search whose limits read no input
    EXPECT_EQ(rec.pondering, 1);
    rec.search_limits.read_input = true;
    rec.poll_input();
    EXPECT_EQ(rec.pondering, 0) << "the line was still there";
}

// ---- On the engine's own time ----------------------------------------------------------------

// Calls the poll until the call that examines the clock and input (one in sixteen) has run;
// returns how many calls that took, or -1 if the game was ended on that call.
int poll_until_examined() {
    for (int calls = 1; calls <= 16; ++calls) {
        const int before_tick = rec.last_tick_ms;
        try {
            rec.poll_input();
        } catch (...) {
            return -1;
        }
        if (rec.last_tick_ms != before_tick) return calls;
    }
    return 0;
}

void start_thinking() {
    ASSERT_TRUE(use_input_pipe());
    control_init();
    rec.pondering = 0;
    rec.choosing_expected_reply = 0;
    rec.search_aborted = SearchAborted::Running;
    rec.time_cap = 10;
    rec.time_budget = 5;
    rec.elapsed_seconds = 0;
}

TEST(PollOnOwnTime, ChargesTimeInStepsOverATenthAndStopsAtTheHardLimits) {
    start_thinking();
    // Find the examining call: with 150 ms to charge, it moves last_tick_ms.
    rec.last_tick_ms = clock_ms() - 150;
    ASSERT_GT(poll_until_examined(), 0);
    EXPECT_NEAR(rec.elapsed_seconds, 0.15, 0.05);
    EXPECT_EQ(rec.search_aborted, SearchAborted::Running);

    // The next fifteen calls look at nothing, the sixteenth does.
    rec.last_tick_ms = clock_ms() - 400;
    EXPECT_EQ(poll_until_examined(), 16);
    EXPECT_NEAR(rec.elapsed_seconds, 0.55, 0.1);

    // Past twice the main budget (or the cap) the search is stopped.
    rec.time_budget = 0.3;
    rec.last_tick_ms = clock_ms() - 200;
    EXPECT_EQ(poll_until_examined(), 16);
    EXPECT_EQ(rec.search_aborted, SearchAborted::Stop);

    rec.search_aborted = SearchAborted::Running;
    rec.time_budget = 5;
    rec.time_cap = 0.9;
    rec.last_tick_ms = clock_ms() - 200;
    EXPECT_EQ(poll_until_examined(), 16);
    EXPECT_EQ(rec.search_aborted, SearchAborted::Stop);
}

// With the poll in phase (its next sixteen calls end with a look at the clock), a fresh cap and
// budget, and waited_ms since the last charge: the sixteen calls. Returns the charge time they
// started from.
int look_once_after(double cap, double budget, int waited_ms, bool exact_clock) {
    start_thinking();
    rec.last_tick_ms = clock_ms() - 150;
    EXPECT_GT(poll_until_examined(), 0);  // in phase: the 16th call examines
    rec.search_limits.exact_clock = exact_clock;
    rec.time_cap = cap;
    rec.time_budget = budget;
    rec.elapsed_seconds = 0;
    rec.search_aborted = SearchAborted::Running;
    const int tick = clock_ms() - waited_ms;
    rec.last_tick_ms = tick;
    for (int i = 0; i < 16; ++i) rec.poll_input();
    rec.search_limits = SearchLimits{};
    return tick;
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
        const int tick = look_once_after(c.cap, c.budget, c.waited_ms, false);
        EXPECT_EQ(rec.last_tick_ms != tick, c.charged) << c.cap << " " << c.waited_ms;
        EXPECT_EQ(rec.search_aborted, c.aborted ? SearchAborted::Stop : SearchAborted::Running)
            << c.cap << " " << c.waited_ms;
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
        const int tick = look_once_after(c.cap, c.cap, c.waited_ms, true);
        EXPECT_EQ(rec.last_tick_ms != tick, c.charged) << c.cap << " " << c.waited_ms;
        if (c.charged) {
            EXPECT_NEAR(rec.elapsed_seconds, c.waited_ms * 0.001, 0.02) << c.cap;
        }
        EXPECT_EQ(rec.search_aborted, c.aborted ? SearchAborted::Stop : SearchAborted::Running)
            << c.cap << " " << c.waited_ms;
    }
}

TEST(PollOnOwnTime, ShortIntervalsAndABackwardClockChargeNothing) {
    start_thinking();
    rec.last_tick_ms = clock_ms() - 150;
    ASSERT_GT(poll_until_examined(), 0);  // in phase
    const double charged = rec.elapsed_seconds;

    // 50 ms: too short to charge; last_tick_ms keeps its value.
    const int tick = clock_ms() - 50;
    rec.last_tick_ms = tick;
    for (int i = 0; i < 16; ++i) rec.poll_input();
    EXPECT_EQ(rec.last_tick_ms, tick);
    EXPECT_EQ(rec.elapsed_seconds, charged);

    // A tick in the future (the clock went backwards): moved to now, nothing charged.
    rec.last_tick_ms = clock_ms() + 100000;
    EXPECT_EQ(poll_until_examined(), 16);
    EXPECT_LE(rec.last_tick_ms, clock_ms());
    EXPECT_EQ(rec.elapsed_seconds, charged);
}

TEST(PollOnOwnTime, NewOrResultEndsTheGameOtherLinesAreDropped) {
    start_thinking();
    rec.last_tick_ms = clock_ms() - 150;
    ASSERT_GT(poll_until_examined(), 0);  // in phase: the next examining call is the 16th

    rec.clock_seconds = 42;
    ASSERT_TRUE(type_lines("time 500\n"));
    rec.last_tick_ms = clock_ms() - 150;
    EXPECT_EQ(poll_until_examined(), 16);
    EXPECT_EQ(rec.clock_seconds, 42) << "a time line while thinking is read and lost";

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
                rec.poll_input();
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

    // Choosing the expected reply, or a search whose limits read no input: nothing is read.
    rec.poll_input();  // the reading call, with nothing typed: the counter moves on
    const struct {
        const char* name;
        void (*mute)(bool on);
    } mutes[] = {
        {"choosing the expected reply", [](bool on) { rec.choosing_expected_reply = on ? 1 : 0; }},
        {"limits without input", [](bool on) { rec.search_limits.read_input = !on; }},
    };
    for (const auto& [name, mute] : mutes) {
        mute(true);
        ASSERT_TRUE(type_lines("new\n"));
        int ended = 0;
        for (int i = 0; i < 32; ++i) {
            try {
                rec.poll_input();
            } catch (...) {
                ++ended;
            }
        }
        EXPECT_EQ(ended, 0) << name;
        mute(false);
        ended = 0;
        for (int i = 0; i < 16; ++i) {
            try {
                rec.poll_input();
            } catch (...) {
                ++ended;
            }
        }
        EXPECT_EQ(ended, 1) << name << ": the line waited for the next reading call";
    }
}

}  // namespace

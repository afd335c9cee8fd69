// Helper search threads beside the main one: they search while think does, stop with it however it
// ends (its own limits, input ending the program), leave the move to it, and a pool can be resized.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "control/control.h"
#include "control/helpers.h"
#include "support/control_setup.h"
#include "support/position_fixture.h"
#include "support/record.h"

namespace {

// A middlegame with captures, checks and a promotion race in reach.
constexpr const char* BUSY = "r3k2r/pP3ppp/2n2q2/3pp3/2B1P1b1/2NP1N2/P1P2PPP/R2QK2R";

void start_search(int threads, int depth) {
    control_init();
    set_position(BUSY, 0);
    rec.root_child_search = search_opponent_child;
    rec.iteration_limit = depth;
    ASSERT_TRUE(rec.set_threads(threads));
    ASSERT_EQ(rec.threads(), threads);
}

bool listed_at_root(int from, int to) {
    for (int s = ROOT_FIRST_SLOT; s <= rec.engine_list_end; ++s)
        if (rec.move_from[s] == from && rec.move_to[s] == to) return true;
    return false;
}

// A node limit, which the poll tests as it does in play: not while an expected reply is chosen (as
// control_init has it), and with no input to read.
void limit_nodes(int64_t nodes) {
    rec.search_limits.nodes = nodes;
    rec.choosing_expected_reply = 0;
    rec.search_input_hook = leave_input_waiting;
}
void unlimit_nodes() {
    rec.search_limits = SearchLimits{};
    rec.choosing_expected_reply = 1;
}

ThinkOutcome think_quietly() {
    testing::internal::CaptureStdout();
    const ThinkOutcome outcome = rec.think();
    testing::internal::GetCapturedStdout();
    return outcome;
}

class Helpers : public ::testing::Test {
   protected:
    void TearDown() override { EXPECT_TRUE(rec.set_threads(1)); }
};

TEST_F(Helpers, SearchBesideTheMainThreadAndAreParkedWhenItEnds) {
    start_search(3, 9);
    testing::internal::CaptureStdout();
    const ThinkOutcome outcome = rec.think();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(outcome, ThinkOutcome::Moved);
    EXPECT_TRUE(listed_at_root(rec.best_from, rec.best_to));

    // The helpers searched, and the totals count their nodes.
    const long long helper_nodes = rec.helpers.nodes();
    EXPECT_GT(helper_nodes, 0);
    EXPECT_EQ(rec.searched_nodes(), rec.node_count + helper_nodes);

    // Once think has returned nothing searches on.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rec.helpers.nodes(), helper_nodes);
}

// Searches ending a few plies in, one after the other: every start finds the helpers parked, and
// every stop waits for all of them (a lost wake-up would hang here).
TEST_F(Helpers, ManyShortSearchesInARowNeverHang) {
    start_search(3, 4);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 300; ++i) {
        rec.iteration_limit = 3 + i % 3;
        ASSERT_EQ(rec.think(), ThinkOutcome::Moved) << "search " << i;
    }
    testing::internal::GetCapturedStdout();
}

// Input that ends the program from inside the main thread's search leaves by an exception: the
// helpers must still be stopped, and the next search starts them again.
TEST_F(Helpers, StopWhenInputEndsTheProgramInsideTheSearch) {
    start_search(2, 30);
    const auto installed = rec.engine_moves_poll;
    static int polls;
    polls = 0;
    rec.engine_moves_poll = [](MoveGen&) {
        if (++polls == 20000) quit_program();
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(rec.think(), ThinkOutcome::Quit);
    testing::internal::GetCapturedStdout();
    rec.engine_moves_poll = installed;
    const long long after_quit = rec.helpers.nodes();
    EXPECT_GT(after_quit, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rec.helpers.nodes(), after_quit) << "a helper searched on after the main thread left";

    set_position(BUSY, 0);
    rec.iteration_limit = 6;
    testing::internal::CaptureStdout();
    EXPECT_EQ(rec.think(), ThinkOutcome::Moved);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(listed_at_root(rec.best_from, rec.best_to));
}

TEST_F(Helpers, ThePoolGrowsAndShrinks) {
    for (const int threads : {4, 2, 1, 3}) {
        ASSERT_TRUE(rec.set_threads(threads));
        EXPECT_EQ(rec.threads(), threads);
        EXPECT_EQ(rec.helpers.count(), threads - 1);
    }
    // The fixed memory a front-end shares out counts each helper's record.
    ASSERT_TRUE(rec.set_threads(1));
    const uint64_t one = rec.fixed_tables_mib();
    ASSERT_TRUE(rec.set_threads(3));
    EXPECT_GE(rec.fixed_tables_mib(), one + 2 * (sizeof(HelperSearcher) >> 20));
}

// A helper takes the root alone: the board and root moves as the main thread has them, the game's one
// history to test repetitions against, and no control or learn switch of its own.
TEST_F(Helpers, TakeTheRootAloneAndReadTheGamesHistory) {
    start_search(1, 3);
    rec.start_game_history();
    ASSERT_EQ(think_quietly(), ThinkOutcome::Moved);
    ASSERT_GE(rec.engine_list_end, ROOT_FIRST_SLOT);
    const HelperThreads pool;
    const auto helper = std::make_unique<HelperSearcher>(pool, 1);
    helper->take_root(rec);
    EXPECT_EQ(helper->control, nullptr);
    EXPECT_EQ(helper->learn_switch, nullptr);
    EXPECT_EQ(helper->game_history, &rec.searched_history);
    for (int sq = 0; sq < BOARD_CELLS; ++sq) ASSERT_EQ(helper->board[sq], rec.board[sq]) << sq;
    EXPECT_EQ(helper->hash_key, rec.hash_key);
    ASSERT_EQ(helper->engine_list_end, rec.engine_list_end);
    for (int s = ROOT_FIRST_SLOT; s <= rec.engine_list_end; ++s) {
        EXPECT_EQ(helper->move_from[s], rec.move_from[s]) << s;
        EXPECT_EQ(helper->move_to[s], rec.move_to[s]) << s;
    }
}

// The helpers spread over the depths: two of them take turns, iteration by iteration; any one of
// them searches half of the iterations, in blocks of at most four; and from three helpers on, no
// depth is left to fewer than one of them, nor taken by all.
TEST(HelperSchedule, SpreadsTheHelpersOverTheDepths) {
    for (int d = 2; d < 50; ++d)
        EXPECT_NE(helper_skips_iteration(1, d), helper_skips_iteration(2, d)) << "iteration " << d;
    for (int index = 1; index <= 40; ++index) {
        int searched = 0, skipped_in_a_row = 0, longest_skip = 0;
        for (int d = 2; d < 50; ++d) {
            const bool skips = helper_skips_iteration(index, d);
            searched += skips ? 0 : 1;
            skipped_in_a_row = skips ? skipped_in_a_row + 1 : 0;
            if (skipped_in_a_row > longest_skip) longest_skip = skipped_in_a_row;
        }
        EXPECT_GE(searched, 20) << "helper " << index;
        EXPECT_LE(searched, 28) << "helper " << index;
        EXPECT_LE(longest_skip, 4) << "helper " << index;
    }
    for (const int helpers : {3, 7, 15}) {
        for (int d = 2; d < 50; ++d) {
            int searching = 0;
            for (int index = 1; index <= helpers; ++index)
                searching += helper_skips_iteration(index, d) ? 0 : 1;
            EXPECT_GE(searching, 1) << helpers << " helpers, iteration " << d;
            EXPECT_LT(searching, helpers) << helpers << " helpers, iteration " << d;
        }
    }
}

// A node limit counts every thread's nodes: the main thread stops once all of them together have
// searched that many, not once it has.
TEST_F(Helpers, ANodeLimitCountsEveryThread) {
    constexpr int64_t LIMIT = 300000;
    start_search(3, 40);
    limit_nodes(LIMIT);
    EXPECT_EQ(think_quietly(), ThinkOutcome::Moved);
    unlimit_nodes();
    EXPECT_GT(rec.helpers.nodes(), 0);
    EXPECT_LT(rec.node_count, LIMIT) << "the helpers' nodes count towards the limit";
    EXPECT_GE(rec.searched_nodes(), LIMIT);
    // Past the limit by what the threads search between two looks of the main thread at the counts
    // (more when it waits for the processor).
    EXPECT_LE(rec.searched_nodes(), 2 * LIMIT);
}

// The helpers' counts of the last search are no part of the next one's: neither of its totals nor
// of its node limit (which would otherwise stop it at its first look), also when no helper joins it.
TEST_F(Helpers, ASearchCountsOnlyItsOwnNodes) {
    start_search(3, 40);
    limit_nodes(200000);
    EXPECT_EQ(think_quietly(), ThinkOutcome::Moved);
    ASSERT_GT(rec.helpers.nodes(), 2000);

    rec.weakened = true;  // no helpers this time
    limit_nodes(2000);
    set_position(BUSY, 0);
    EXPECT_EQ(think_quietly(), ThinkOutcome::Moved);
    rec.weakened = false;
    unlimit_nodes();
    EXPECT_EQ(rec.helpers.nodes(), 0);
    EXPECT_EQ(rec.searched_nodes(), rec.node_count);
    EXPECT_GE(rec.node_count, 2000);
}

// A ponder hit counts the search's nodes afresh, every thread's; the totals hold counts of any size.
TEST_F(Helpers, APonderHitCountsEveryThreadsNodesAfresh) {
    start_search(3, 40);
    limit_nodes(200000);
    EXPECT_EQ(think_quietly(), ThinkOutcome::Moved);
    unlimit_nodes();
    ASSERT_GT(rec.helpers.nodes(), 0);
    rec.ponder_hit_now();
    EXPECT_EQ(rec.helpers.nodes(), 0);
    EXPECT_EQ(rec.searched_nodes(), 0);
    rec.node_count = int64_t{3} << 31;  // a long analysis
    EXPECT_EQ(rec.searched_nodes(), int64_t{3} << 31);
}

// A weakened search counts its strength in the main thread's nodes: no helper joins it.
TEST_F(Helpers, AWeakenedSearchRunsAlone) {
    start_search(3, 8);
    rec.weakened = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(rec.think(), ThinkOutcome::Moved);
    testing::internal::GetCapturedStdout();
    rec.weakened = false;
    EXPECT_EQ(rec.helpers.nodes(), 0);
}

}  // namespace

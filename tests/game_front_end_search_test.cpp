// A search as a protocol front-end starts it: the engine searches for the colour asked, the limits
// and the ponder mark are the search's and pondering is off after it, the strength dial is undone,
// and a forced move leaves no line of an earlier search behind when the front-end asks so.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "control/strength.h"
#include "game/front_end_search.h"
#include "search/search_thread.h"
#include "support/control_setup.h"
#include "support/record.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Black king a8 against Kc6 and Rb1: a8a7 is the only move.
constexpr const char* ONE_MOVE = "k7/8/2K5/8/8/8/8/1R6 b - - 0 1";

void set_up(const char* fen) {
    control_init();
    ASSERT_EQ(rec.set_up_position(fen), nullptr) << fen;
    use_scripted_child();
}

struct SearchCase {
    const char* name;
    int colour;
    bool ponder;
};

const SearchCase SEARCH_CASES[] = {
    {"own_move_as_white", WHITE, false},
    {"own_move_as_black", BLACK, false},
    {"ponder_search_to_its_depth", BLACK, true},
};

class FrontEndSearchRuns : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FrontEndSearchRuns, ForTheColourAskedWithinItsLimits) {
    const SearchCase& c = GetParam();
    set_up(START);
    FrontEndSearch order;
    order.colour = c.colour;
    order.ponder = c.ponder;
    order.limits.depth = 2;
    order.limits.learn = false;
    const FrontEndSearchEnd end = search_for_front_end(rec, std::move(order));
    EXPECT_EQ(end.outcome, ThinkOutcome::Moved);
    EXPECT_EQ(end.still_pondering, c.ponder) << "a ponder search to its depth ends without a hit";
    EXPECT_EQ(rec.pondering, 0);
    EXPECT_EQ(rec.engine_colour, c.colour);
    EXPECT_EQ(rec.search_limits.depth, 2);
    EXPECT_FALSE(rec.search_limits.learn);
    EXPECT_EQ(rec.iteration_depth, 4) << "iterations 2 and 3 (printed depth 2), then no more";
}

INSTANTIATE_TEST_SUITE_P(Cases, FrontEndSearchRuns, ::testing::ValuesIn(SEARCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrontEndSearch, AForcedMoveLeavesNoEarlierLineWhereAsked) {
    for (const bool forget : {false, true}) {
        set_up(ONE_MOVE);
        rec.pv_from[1][1] = 33;
        rec.pv_from[1][2] = 44;
        FrontEndSearch order;
        order.colour = BLACK;
        order.forget_last_line = forget;
        EXPECT_EQ(search_for_front_end(rec, std::move(order)).outcome, ThinkOutcome::Moved);
        EXPECT_EQ(child_call_count, 0) << "played at once";
        EXPECT_EQ(rec.pv_from[1][1], forget ? 0 : 33);
        EXPECT_EQ(rec.pv_from[1][2], forget ? 0 : 44);
    }
}

TEST(FrontEndSearch, TheDialCapsTheNodesForOneSearchOnly) {
    set_up(START);
    StrengthDial dial;
    dial.limited = true;
    dial.elo = STRENGTH_ELO_MIN;
    rec.learning_on = true;
    const auto child = rec.root_child_search;
    FrontEndSearch order;
    order.colour = WHITE;
    order.limits.depth = 2;
    order.strength = &dial;
    search_for_front_end(rec, std::move(order));
    EXPECT_EQ(rec.search_limits.nodes, strength_settings(STRENGTH_ELO_MIN).nodes);
    EXPECT_FALSE(rec.weakened);
    EXPECT_TRUE(rec.learning_on) << "learning is off only while the weakened search runs";
    EXPECT_EQ(rec.root_child_search, child) << "the root's own child search again";
}

}  // namespace

// The strength dial: what a rating means for a search, the root bonus and its window, and that full
// strength leaves the search as it was.
#include "control/strength.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "book/book.h"
#include "control/control.h"
#include "position/keys.h"
#include "search/search.h"
#include "support/record.h"

namespace {

// A child search that reports the window it was given and returns a set value.
int seen_beta, seen_alpha, scripted_value, scripted_calls;
int scripted_child(Searcher&, int beta, int alpha, int) {
    seen_beta = beta;
    seen_alpha = alpha;
    ++scripted_calls;
    return scripted_value;
}

class Strength : public ::testing::Test {
   protected:
    void SetUp() override {
        rec.root_child_search = scripted_child;
        rec.learning_on = true;
        scripted_calls = 0;
    }
    void TearDown() override {
        rec.end_weakened_search();
        rec.root_child_search = search_opponent_child;
    }
};

TEST_F(Strength, FullStrengthChangesNothing) {
    SearchLimits limits;
    limits.nodes = 0;
    rec.begin_weakened_search(StrengthDial{}, limits, 12345);
    EXPECT_EQ(limits.nodes, 0);
    EXPECT_EQ(rec.root_child_search, scripted_child);
    EXPECT_TRUE(rec.learning_on);
    scripted_value = 37;
    EXPECT_EQ(rec.root_child_search(rec, 60, 20, 0), 37);
    EXPECT_EQ(seen_beta, 60);
    EXPECT_EQ(seen_alpha, 20);
    rec.end_weakened_search();
    EXPECT_EQ(rec.root_child_search, scripted_child);
    EXPECT_TRUE(rec.learning_on);
}

TEST_F(Strength, ALimitedSearchCapsNodesButKeepsASmallerLimit) {
    const StrengthDial dial{true, STRENGTH_ELO_MIN};
    const int cap = strength_settings(STRENGTH_ELO_MIN).nodes;
    for (const int given : {0, cap / 2, cap * 4}) {
        SearchLimits limits;
        limits.nodes = given;
        rec.begin_weakened_search(dial, limits, 1);
        EXPECT_EQ(limits.nodes, given != 0 && given < cap ? given : cap) << given;
        rec.end_weakened_search();
    }
}

TEST_F(Strength, TheBonusMovesTheChildsWindowAndComesBackOnTheScore) {
    const StrengthDial dial{true, STRENGTH_ELO_MIN};
    const uint64_t seed = 99;
    const int range = strength_settings(STRENGTH_ELO_MIN).bonus_range;
    ASSERT_GT(range, 0);
    // A move whose bonus is not 0, so that a missing shift would show.
    rec.hash_key = 1;
    while (root_move_bonus(rec.hash_key, seed, range) == 0) ++rec.hash_key;
    const int bonus = root_move_bonus(rec.hash_key, seed, range);

    SearchLimits limits;
    rec.begin_weakened_search(dial, limits, seed);
    EXPECT_FALSE(rec.learning_on);  // the bonus is no score to learn
    scripted_value = 70;
    EXPECT_EQ(rec.root_child_search(rec, 100, 50, 0), 70 + bonus);
    EXPECT_EQ(seen_beta, 100 - bonus);
    EXPECT_EQ(seen_alpha, 50 - bonus);
    // The same move, the same bonus, all through the search.
    EXPECT_EQ(rec.root_child_search(rec, 100, 50, 0), 70 + bonus);
    // Mates pass through: a mate score, and a window at the mate bounds.
    scripted_value = 9500;
    EXPECT_EQ(rec.root_child_search(rec, 100, 50, 0), 9500);
    scripted_value = 30;
    EXPECT_EQ(rec.root_child_search(rec, 9990, 50, 0), 30);
    EXPECT_EQ(seen_beta, 9990);
    EXPECT_EQ(seen_alpha, 50);
    EXPECT_EQ(scripted_calls, 4);

    rec.end_weakened_search();
    EXPECT_EQ(rec.root_child_search, scripted_child);
    EXPECT_TRUE(rec.learning_on);
}

TEST_F(Strength, EndingAWeakenedSearchKeepsLearningOffWhenItWasOff) {
    rec.learning_on = false;
    SearchLimits limits;
    rec.begin_weakened_search(StrengthDial{true, 1500}, limits, 3);
    rec.end_weakened_search();
    EXPECT_FALSE(rec.learning_on);
}

TEST(StrengthSettings, HigherRatingsSeeMoreAndStrayLess) {
    StrengthSettings previous = strength_settings(STRENGTH_ELO_MIN);
    EXPECT_GT(previous.bonus_range, 0);
    for (int elo = STRENGTH_ELO_MIN + 10; elo <= STRENGTH_ELO_MAX; elo += 10) {
        const StrengthSettings s = strength_settings(elo);
        EXPECT_GE(s.nodes, previous.nodes) << elo;
        EXPECT_LE(s.bonus_range, previous.bonus_range) << elo;
        previous = s;
    }
    const StrengthSettings low = strength_settings(STRENGTH_ELO_MIN),
                           high = strength_settings(STRENGTH_ELO_MAX);
    EXPECT_EQ(high.bonus_range, 0);
    EXPECT_GT(high.nodes, 10 * low.nodes);
    // Ratings beyond the range are its ends.
    EXPECT_EQ(strength_settings(STRENGTH_ELO_MIN - 500).nodes, low.nodes);
    EXPECT_EQ(strength_settings(STRENGTH_ELO_MIN - 500).bonus_range, low.bonus_range);
    EXPECT_EQ(strength_settings(STRENGTH_ELO_MAX + 500).nodes, high.nodes);
}

TEST(StrengthBonus, EachMoveGetsOneBonusSpreadOverTheRange) {
    constexpr int RANGE = 50;
    int lowest = RANGE, highest = 0, differs = 0;
    for (uint64_t key = 0; key < 5000; ++key) {
        const int b = root_move_bonus(key * 0x9E3779B97F4A7C15ULL, 7, RANGE);
        ASSERT_GE(b, 0);
        ASSERT_LE(b, RANGE);
        EXPECT_EQ(b, root_move_bonus(key * 0x9E3779B97F4A7C15ULL, 7, RANGE));
        if (b != root_move_bonus(key * 0x9E3779B97F4A7C15ULL, 8, RANGE)) ++differs;
        if (b < lowest) lowest = b;
        if (b > highest) highest = b;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, RANGE);
    // Another search (seed), other bonuses: nearly all differ.
    EXPECT_GT(differs, 4500);
    EXPECT_EQ(root_move_bonus(12345, 7, 0), 0);
    EXPECT_NE(fresh_strength_seed(), fresh_strength_seed());
}

}  // namespace

// Several lines of analysis (MultiPV): each line its own first move, best first, no more lines than
// moves; and the win/draw/loss model the lines may carry (UCI_ShowWDL).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "control/control.h"
#include "control/wdl.h"
#include "search/search_thread.h"
#include "support/control_setup.h"
#include "support/iteration_reports.h"
#include "support/record.h"

namespace {

using Moves = std::set<std::string>;

// Each test works on the shared global rec, so the fixture brings it to a known state before a
// test and puts limits and report hook back afterwards; otherwise a line count or the recording
// hook would leak into later tests.
class Lines : public ::testing::Test {
   protected:
    void SetUp() override {
        control_init();
        // Entries left by an earlier test's search could change the scores and lines found here.
        rec.tt->clear();
        rec.search_limits = SearchLimits{};
        rec.iteration_report_hook = record;
        reports.clear();
    }
    void TearDown() override {
        rec.search_limits = SearchLimits{};
        rec.iteration_report_hook = print_console_thinking_line;
    }
    // Writes only depth and infinite, so a line count the test set beforehand stays in force.
    // Returns the text of the best move.
    std::string think_to_depth(const char* fen, int depth) {
        EXPECT_EQ(rec.set_up_position(fen), nullptr) << fen;
        rec.engine_plays(rec.real_game.side_to_move);
        // Zero keeps the book out, so the move comes from a search that fills root_lines.
        rec.book_countdown = 0;
        rec.search_limits.depth = depth;
        rec.search_limits.infinite = true;
        rec.think();
        return rec.move_text_with_promotion(rec.best_from, rec.best_to);
    }
};

TEST_F(Lines, SeveralLinesBestFirstEachWithItsOwnMove) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    rec.search_limits.lines = 3;
    const std::string best = think_to_depth(fen, 6);
    ASSERT_EQ(rec.root_lines.size(), 3u);
    std::set<std::string> firsts;
    for (size_t k = 0; k < 3; ++k) {
        // Index 1 holds the line's first move.
        const auto& line = rec.root_lines[k];
        firsts.insert(rec.move_to_text(line.from[1], line.to[1]));
        if (k > 0) {
            // Equal scores are allowed: two different moves may be worth the same.
            EXPECT_LE(line.score, rec.root_lines[k - 1].score);
        }
    }
    EXPECT_EQ(firsts.size(), 3u);
    EXPECT_EQ(rec.move_to_text(rec.root_lines[0].from[1], rec.root_lines[0].to[1]), best);
    // Each finished iteration reports its lines ranked 1, 2, 3, the first line's score the root's.
    int last_iteration = 0;
    std::vector<int> ranks;
    for (const Report& r : reports) {
        // A new iteration number closes the group before it, which is checked as a whole. Zero
        // means no group has been collected yet, so the first report compares nothing.
        if (r.iteration != last_iteration) {
            if (last_iteration != 0) {
                EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3})) << "iteration " << last_iteration;
            }
            ranks.clear();
            last_iteration = r.iteration;
        }
        ranks.push_back(r.line);
    }
    // No later report closes the last iteration's group, so it is checked here.
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3}));
    // The last report is the third line of the last iteration, hence index 2.
    EXPECT_EQ(reports.back().score, rec.root_lines[2].score);
}

TEST_F(Lines, NoMoreLinesThanMoves) {
    // In check from the queen on h1: a1a2 and a1b2 are the only moves.
    rec.search_limits.lines = 5;
    think_to_depth("k7/8/8/8/8/8/8/K6q w - - 0 1", 4);
    ASSERT_EQ(rec.root_lines.size(), 2u);
    // Compared as a set, since the order of the two moves doesn't matter here.
    EXPECT_EQ((Moves{rec.move_to_text(rec.root_lines[0].from[1], rec.root_lines[0].to[1]),
                     rec.move_to_text(rec.root_lines[1].from[1], rec.root_lines[1].to[1])}),
              (Moves{"a1a2", "a1b2"}));
}

TEST(WdlModel, RatesAddUpMirrorAndFollowTheScore) {
    // Values of the fitted model as tools/wdl-fit.py computes them (rates(), rounded to permille).
    struct Case {
        int score, material, win, draw, loss;
    } const cases[] = {
        {74, 78, 567, 136, 297},
        {0, 78, 426, 148, 426},
        {300, 20, 615, 341, 44},
        {-150, 40, 121, 392, 487},
    };
    for (const Case& c : cases) {
        const WdlPermille r = wdl_from_model(c.score, c.material);
        EXPECT_EQ(r.win, c.win) << c.score << " " << c.material;
        EXPECT_EQ(r.draw, c.draw) << c.score << " " << c.material;
        EXPECT_EQ(r.loss, c.loss) << c.score << " " << c.material;
    }
    for (int material : {0, 10, 40, 78, 120}) {
        // Below any permille, so the first score of each material passes; after that the win rate
        // may never fall as the score rises.
        int last_win = -1;
        for (int score = -2000; score <= 2000; score += 50) {
            const WdlPermille r = wdl_from_model(score, material);
            const WdlPermille m = wdl_from_model(-score, material);
            EXPECT_EQ(r.win + r.draw + r.loss, 1000);
            // The sum alone would not catch a negative draw rate: 600 + 500 - 100 is also 1000.
            EXPECT_GE(r.draw, 0);
            EXPECT_EQ(r.win, m.loss);
            EXPECT_GE(r.win, last_win);
            last_win = r.win;
        }
    }
    // Certain where a mate or the tables decide.
    const WdlPermille won = wdl_of_shown_score(TB_WIN - 3, false, 40);
    EXPECT_EQ(won.win, 1000);
    const WdlPermille mated = wdl_of_shown_score(-19000, false, 40);
    EXPECT_EQ(mated.loss, 1000);
    // The flag makes the draw certain, whereas the model gives a level score only 148 permille of
    // draws at material 78.
    const WdlPermille drawn = wdl_of_shown_score(0, true, 5);
    EXPECT_EQ(drawn.draw, 1000);
}

}  // namespace

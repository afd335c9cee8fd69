// The endgame tables inside thinking: the root's moves ranked by the distance-to-zero tables (for
// either colour the engine plays, with and without the fifty-move rule), the probe of the node
// searches after a capture, its depth and piece limits, and its results kept in the transposition
// table. Expected
// moves and results are python-chess's probes of the committed tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "control/control.h"
#include "movegen/movestack.h"
#include "search/search_thread.h"
#include "search/tablebase.h"
#include "support/control_setup.h"
#include "support/iteration_reports.h"
#include "support/record.h"

namespace {

class Tables : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { ASSERT_EQ(tablebase_load(SYZYGY_FIXTURES).largest, 3); }
    static void TearDownTestSuite() { tablebase_load(""); }
    void SetUp() override {
        control_init();
        rec.tt->clear();
        rec.tablebase = TablebaseSettings{};
        rec.search_limits = SearchLimits{};
        rec.iteration_report_hook = record;
        reports.clear();
    }
    void TearDown() override {
        rec.tablebase = TablebaseSettings{};
        rec.search_limits = SearchLimits{};
        rec.iteration_report_hook = print_console_thinking_line;
    }

    // The engine plays the side to move of `fen`.
    void set_up(const char* fen) {
        ASSERT_EQ(rec.set_up_position(fen), nullptr) << fen;
        rec.engine_plays(rec.real_game.side_to_move);
        rec.book_countdown = 0;
    }

    // The root list as the search would start from it: legal moves, then the tables' ranking.
    std::set<std::string> ranked_root(const char* fen) {
        set_up(fen);
        rec.ply = 1;
        rec.iteration_depth = 11;
        rec.rebuild_piece_lists();
        rec.compute_keys();
        rec.in_check[1] = rec.engine_king_attacked();
        const int material = rec.set_search_piece_values();
        rec.build_root_move_list(rec.pawn_key, rec.hash_key, material);
        rec.rank_root_moves_by_tables(material);
        std::set<std::string> moves;
        for (int s = ROOT_FIRST_SLOT; s <= rec.engine_list_end; ++s)
            moves.insert(rec.move_text_with_promotion(rec.move_from[s], rec.move_to[s]));
        return moves;
    }

    std::string think_to_depth(const char* fen, int depth) {
        set_up(fen);
        rec.search_limits.depth = depth;
        rec.search_limits.infinite = true;
        rec.think();
        return rec.move_text_with_promotion(rec.best_from, rec.best_to);
    }
};

using Moves = std::set<std::string>;

TEST_F(Tables, TheRootKeepsOnlyTheBestRankedMovesForEitherColour) {
    struct Case {
        const char* fen;
        Moves kept;
        int shown;  // the result the kept moves hold, engine's terms
    } const cases[] = {
        // Rook and king win; the shortest way to the next zeroing move is d1d5 or d1d2 (26 plies
        // after them), and d1d3, d1d4 hang the rook.
        {"8/8/8/8/8/4k3/8/3RK3 w - - 0 1", {"d1d5", "d1d2"}, TB_WIN - 1},
        {"3rk3/8/4K3/8/8/8/8/8 b - - 0 1", {"d8d7", "d8d4"}, TB_WIN - 1},
        // The king holds the pawn from d4, e4 or e3 only; c4, c3, c2 lose.
        {"8/8/8/8/8/3k4/4P3/4K3 b - - 0 1", {"d3e4", "d3d4", "d3e3"}, 0},
        // Lost against the queen: d5e6, d5d6 and d5e5 resist longest (15 plies to the mate after
        // them); c6, c5 only 13, d4, c4 11.
        {"8/8/8/3k4/8/8/1K6/1Q6 b - - 0 1", {"d5e6", "d5d6", "d5e5"}, 1 - TB_WIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ranked_root(c.fen), c.kept) << c.fen;
        EXPECT_TRUE(rec.root_in_tables) << c.fen;
        EXPECT_EQ(rec.root_table_score, c.shown) << c.fen;
        EXPECT_EQ(rec.shown_score(123), c.shown) << c.fen;
        EXPECT_GT(rec.tb_hits, 0) << c.fen;
    }
}

TEST_F(Tables, ACursedWinIsADrawOnlyWhileTheFiftyMoveRuleCounts) {
    // 80 plies on the counter: the win needs 27 more, past the rule's hundred.
    const char* fen = "8/8/8/8/8/4k3/8/3RK3 w - - 80 41";
    EXPECT_EQ(ranked_root(fen), (Moves{"d1d5", "d1d2"}));
    EXPECT_EQ(rec.root_table_score, 0);
    rec.tablebase.fifty_move_rule = false;
    EXPECT_EQ(ranked_root(fen), (Moves{"d1d5", "d1d2"}));
    EXPECT_EQ(rec.root_table_score, TB_WIN - 1);
}

TEST_F(Tables, NoRankingBeyondTheLimitWithCastlingOrWithoutTables) {
    const Moves all_rook_and_king = {"d1d8", "d1d7", "d1d6", "d1d5", "d1d4", "d1d3",
                                     "d1d2", "d1c1", "d1b1", "d1a1", "e1f1"};
    rec.tablebase.probe_limit = 2;
    EXPECT_EQ(ranked_root("8/8/8/8/8/4k3/8/3RK3 w - - 0 1"), all_rook_and_king);
    EXPECT_FALSE(rec.root_in_tables);
    EXPECT_EQ(rec.tb_cardinality, 2);
    rec.tablebase.probe_limit = 0;
    ranked_root("8/8/8/8/8/4k3/8/3RK3 w - - 0 1");
    EXPECT_EQ(rec.tb_cardinality, 0);
    rec.tablebase = TablebaseSettings{};
    // A castling right: the tables know none, and the searches leave them alone.
    ranked_root("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    EXPECT_FALSE(rec.root_in_tables);
    EXPECT_EQ(rec.tb_cardinality, 0);
    tablebase_load("");
    EXPECT_EQ(ranked_root("8/8/8/8/8/4k3/8/3RK3 w - - 0 1"), all_rook_and_king);
    EXPECT_EQ(rec.tb_cardinality, 0);
    EXPECT_EQ(rec.shown_score(123), 123);
    tablebase_load(SYZYGY_FIXTURES);
}

TEST_F(Tables, TheSearchPlaysARankedMoveAndShowsTheTablesResult) {
    for (const char* fen : {"8/8/8/8/8/4k3/8/3RK3 w - - 0 1", "3rk3/8/4K3/8/8/8/8/8 b - - 0 1"}) {
        reports.clear();
        const std::string best = think_to_depth(fen, 6);
        const Moves shortest = fen[0] == '8' ? Moves{"d1d5", "d1d2"} : Moves{"d8d7", "d8d4"};
        EXPECT_EQ(shortest.count(best), 1u) << fen << " played " << best;
        ASSERT_FALSE(reports.empty());
        for (const Report& r : reports) EXPECT_EQ(r.score, TB_WIN - 1) << fen;
    }
}

// Four pieces, beyond three-piece tables: only the search's probe after Rxd5 (a knight left hanging)
// can see that the rook and king then win.
TEST_F(Tables, TheNodeSearchesProbeAfterACapture) {
    const char* fen = "7k/8/8/3n4/8/8/8/3RK3 w - - 0 1";
    EXPECT_EQ(think_to_depth(fen, 5), "d1d5");
    EXPECT_FALSE(rec.root_in_tables);
    EXPECT_GT(rec.tb_hits, 0);
    EXPECT_GE(rec.root_score, TB_WIN_BOUND);
    EXPECT_LT(rec.root_score, 9000);  // no mate: the search goes on

    // Probes need the remaining depth: at 100 none is deep enough.
    rec.tt->clear();
    rec.tablebase.probe_depth = 100;
    EXPECT_EQ(think_to_depth(fen, 5), "d1d5");
    EXPECT_EQ(rec.tb_hits, 0);
    EXPECT_LT(rec.root_score, TB_WIN_BOUND);

    // Without tables the score is the evaluation's.
    rec.tt->clear();
    rec.tablebase = TablebaseSettings{};
    tablebase_load("");
    EXPECT_EQ(think_to_depth(fen, 5), "d1d5");
    EXPECT_EQ(rec.tb_hits, 0);
    EXPECT_LT(rec.root_score, TB_WIN_BOUND);
    tablebase_load(SYZYGY_FIXTURES);
}

TEST_F(Tables, AProbedWinIsKeptInTheTranspositionTable) {
    think_to_depth("7k/8/8/3n4/8/8/8/3RK3 w - - 0 1", 5);
    ASSERT_GE(rec.root_score, TB_WIN_BOUND);
    // The position after Rxd5, black to move, as the root's child saw it (ply 2): its slot holds a
    // bound in the tables' band.
    ASSERT_EQ(rec.set_up_position("7k/8/8/3R4/8/8/8/4K3 b - - 0 1"), nullptr);
    rec.engine_plays(WHITE);
    rec.rebuild_piece_lists();
    rec.compute_keys();
    rec.ply = 2;
    rec.iteration_depth = 3;
    int score = 0, from = 0, to = 0;
    const int bound = rec.tt_probe_opponent(score, from, to);
    EXPECT_NE(bound, 0);
    EXPECT_GE(score, TB_WIN_BOUND);
    EXPECT_LT(score, 9000);
}

}  // namespace

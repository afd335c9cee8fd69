// Mate scores and lines judged by an independent referee (tests/support/referee): every mate the
// search reports at any iteration is a real mate of at most that distance, and every line it
// reports is legal and stops at the mate. The fixtures are positions where the only defence to a
// check loses material (a capture of the checker or a block that the exchange test condemns),
// so that a search which prunes it before searching it would see a mate that is not there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "control/control.h"
#include "movegen/movestack.h"
#include "position/tt.h"
#include "search/search_thread.h"
#include "support/control_setup.h"
#include "support/position_fixture.h"
#include "support/record.h"
#include "support/referee.h"

namespace {

struct Report {
    int iteration;
    int score;
    std::string pv;
};
std::vector<Report> reports;

void record(const IterationReport& r) { reports.push_back({r.iteration, r.score, r.pv}); }

struct MateCase {
    const char* name;
    const char* fen;  // placement and side to move; the engine plays the side to move
    int depth;        // depth limit as the thinking line prints it
    int final_mate;   // the last iteration's score: mate in this many moves (negative: mated), 0: none
};

const MateCase CASES[] = {
    // Nxb2+ is answered by Qxb2; the real mate needs four moves, but the evaluation of the queen
    // and rook against a lone queen passes 8000 first, which ends the search as a mate would.
    {"knight_check_answered_by_queen_capture", "3k4/8/8/8/2n1r3/8/1R4q1/2QK4 b", 7, 0},
    // Rf7+ (discovered) is answered by Rg7; mate in three.
    {"discovered_check_answered_by_rook_block", "r5rk/5p1p/5R2/4B3/8/8/7P/7K w", 7, 3},
    // Ra8+ Qb8 Rxb8#: the queen's block delays the mate by a move.
    {"back_rank_check_answered_by_queen_block", "6k1/5ppp/8/8/8/8/1q3PPP/R5K1 w", 6, 2},
    {"back_rank_check_answered_by_queen_block_as_black", "r5k1/1Q3ppp/8/8/8/8/5PPP/6K1 b", 6, 2},
    // A real mate against the engine: Kb8 or a pawn move, then Rh8#.
    {"engine_mated_in_one", "k7/6p1/1K6/8/8/8/8/7R b", 4,
     -1},  // ...d5+ answered only by exd6 en passant, after either pawn move of white: no mate in 1 (none
    // within four), and in the second a mate in 2 (...Bh6, then ...Qf4#) that must not be shortened.
    {"double_step_check_answered_en_passant", "8/3p4/4k1n1/4Pn2/4K3/8/7P/4n3 w", 7, 0},
    {"double_step_check_answered_en_passant_mate_behind", "k7/3p2b1/8/4P3/1n2K3/8/5q1P/8 w", 7, 0},
};

class RefereedMates : public ::testing::TestWithParam<MateCase> {};

TEST_P(RefereedMates, EveryReportedMateAndLineHoldsUp) {
    const MateCase& c = GetParam();
    const RefereeBoard root = referee_board(c.fen);
    control_init();
    rec.tt->clear();
    rec.ordering->clear();
    set_position(std::string(c.fen).substr(0, std::string(c.fen).find(' ')).c_str(),
                 root.white_to_move ? 0 : 1);
    reports.clear();
    rec.iteration_report_hook = record;
    rec.search_limits = SearchLimits{};
    rec.search_limits.depth = c.depth;
    rec.think();
    rec.iteration_report_hook = print_console_thinking_line;
    rec.search_limits = SearchLimits{};

    ASSERT_FALSE(reports.empty());
    for (const Report& r : reports) {
        const std::string where = std::string(c.name) + " iteration " + std::to_string(r.iteration) +
                                  " score " + std::to_string(r.score) + " line " + r.pv;
        // The line, move by move, on the referee's board.
        RefereeBoard b = root;
        std::istringstream words(r.pv);
        std::string move;
        int length = 0;
        while (words >> move) {
            EXPECT_TRUE(referee_play_text(b, move)) << where << ": " << move << " is illegal";
            ++length;
        }
        if (r.score > 9000) {
            const int moves = ((10000 - r.score) / 7 - 1) / 2;  // the king is taken at ply 2M + 1
            EXPECT_TRUE(referee_mates_within(root, moves)) << where << ": no mate in " << moves;
            EXPECT_LE(length, 2 * moves - 1) << where << ": the line goes past the mate";
        } else if (r.score < -9000) {
            const int moves = ((r.score + 20000) / 7 - 2) / 2;  // the king is taken at ply 2M + 2
            EXPECT_TRUE(referee_mated_within(root, moves)) << where << ": not mated in " << moves;
            EXPECT_LE(length, 2 * moves) << where << ": the line goes past the mate";
        }
    }
    const int expected = c.final_mate > 0   ? 10000 - 7 * (2 * c.final_mate + 1)
                         : c.final_mate < 0 ? 7 * (2 * -c.final_mate + 2) - 20000
                                            : reports.back().score;
    EXPECT_EQ(reports.back().score, expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RefereedMates, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The referee itself, on positions whose answers are known.
TEST(Referee, KnowsMatesAndEscapes) {
    EXPECT_TRUE(referee_mates_within(referee_board("6k1/5ppp/8/8/8/8/5PPP/R5K1 w"), 1));
    EXPECT_FALSE(referee_mates_within(referee_board("6k1/5ppp/8/8/8/8/1q3PPP/R5K1 w"), 1));
    EXPECT_TRUE(referee_mates_within(referee_board("6k1/5ppp/8/8/8/8/1q3PPP/R5K1 w"), 2));
    EXPECT_FALSE(referee_mates_within(referee_board("3k4/8/8/8/2n1r3/8/1R4q1/2QK4 b"), 1));
    EXPECT_FALSE(referee_mates_within(referee_board("r5rk/5p1p/5R2/4B3/8/8/7P/7K w"), 2));
    EXPECT_TRUE(referee_mates_within(referee_board("r5rk/5p1p/5R2/4B3/8/8/7P/7K w"), 3));
    EXPECT_TRUE(referee_mated_within(referee_board("k7/6p1/1K6/8/8/8/8/7R b"), 1));
    EXPECT_FALSE(referee_mated_within(referee_board("k7/6p1/1K6/8/8/8/8/7R b"), 0));
    // Stalemate is no mate; a promotion to a knight is a legal move of its own.
    EXPECT_FALSE(referee_mated_within(referee_board("k7/8/1Q6/8/8/8/8/K7 b"), 0));
    RefereeBoard b = referee_board("8/4P1k1/8/8/8/8/8/K7 w");
    EXPECT_TRUE(referee_play_text(b, "e7e8n"));
    EXPECT_EQ(b.cell[8 * 7 + 4], 'N');
    EXPECT_FALSE(referee_play_text(b, "a1a3"));
    // En passant follows the double step, and only it.
    b = referee_board("8/3p4/4k1n1/4Pn2/4K3/8/7P/4n3 w");
    EXPECT_FALSE(referee_mated_within(b, 1));
    ASSERT_TRUE(referee_play_text(b, "h2h3"));
    RefereeBoard single = b;
    ASSERT_TRUE(referee_play_text(b, "d7d5"));
    ASSERT_EQ(referee_legal_moves(b).size(), 1u);
    EXPECT_TRUE(referee_play_text(b, "e5d6"));
    EXPECT_EQ(b.cell[8 * 4 + 3], '.');
    ASSERT_TRUE(referee_play_text(single, "d7d6"));
    ASSERT_TRUE(referee_play_text(single, "h3h4"));
    ASSERT_TRUE(referee_play_text(single, "d6d5"));
    EXPECT_TRUE(referee_mated_within(single, 0));
    EXPECT_TRUE(referee_mated_within(referee_board("k7/3p2b1/8/4P3/1n2K3/8/5q1P/8 w"), 2));
}

}  // namespace

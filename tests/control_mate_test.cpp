// Mate scores in moves, as every front-end shows them: decoded from the scores the search gives a
// king capture, for either side and every depth the search reaches; nothing else is a mate.
#include <gtest/gtest.h>

#include "control/mate.h"
#include "search/search_thread.h"
#include "search/sides.h"

namespace {

constexpr int DEEPEST_MATE = 24;  // a mate in N is seen at depth 2N + 1, and the deepest is 49

TEST(MateMoves, TheSearchsKingCapturesReadAsMovesForEitherSide) {
    for (int n = 1; n <= DEEPEST_MATE; ++n) {
        // The engine mates with its n-th move: the opponent then has no move, and every one it
        // tries lets the engine take the king the ply after.
        EXPECT_EQ(mate_moves(search_side::king_capture_score<Side::Engine>(2 * n + 1)), n) << n;
        // The opponent mates with its n-th move, the engine to move first.
        EXPECT_EQ(mate_moves(search_side::king_capture_score<Side::Opponent>(2 * n + 2)), -n) << n;
    }
}

TEST(MateMoves, EvaluationsAndTableResultsAreNoMates) {
    for (const int score : {0, 1, -1, 8999, -8999, 9000, -9000, TB_WIN - 1, 1 - TB_WIN, TB_WIN_BOUND})
        EXPECT_EQ(mate_moves(score), 0) << score;
}

}  // namespace

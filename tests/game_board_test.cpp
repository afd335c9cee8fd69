// The board routines that only the game's record carries: the console's castling rights, taking
// back a predicted move the way pondering puts it on the board, and the game's placement reader
// against the position floor's test fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "position/board.h"
#include "position/keys.h"
#include "position/position.h"
#include "support/position_fixture.h"
#include "support/record.h"

namespace {

std::array<int, BOARD_CELLS> board_copy() {
    std::array<int, BOARD_CELLS> b;
    std::copy(rec.board, rec.board + BOARD_CELLS, b.begin());
    return b;
}

class GameBoardTest : public ::testing::Test {
   protected:
    void SetUp() override {
        fill_zobrist();
        rec.ply = 1;
        rec.iteration_depth = 10;
    }
};

TEST_F(GameBoardTest, TakeBackAssumedMove) {
    // A king prediction and a promoting pawn prediction, put on the board the way pondering does.
    struct Case {
        const char* fen;
        int from, to;
    };
    const Case cases[] = {{"8/8/8/8/8/4k3/1p6/4K2R", 32, 22}, {"8/8/8/8/8/4k3/1p6/4K2R", 55, 45}};
    for (const Case& c : cases) {
        set_position(c.fen, 0);
        const auto cells = board_copy();
        const int king = rec.opponent_king_sq;
        rec.expected_from = c.from;
        rec.expected_to = c.to;
        rec.expected_mover = rec.board[c.from];
        rec.expected_victim = rec.board[c.to];
        if (rec.expected_mover == OPPONENT_KING) rec.opponent_king_sq = c.to;
        rec.apply_game_move(c.from, c.to, OPPONENT_QUEEN);
        rec.take_back_assumed_move();
        EXPECT_EQ(board_copy(), cells) << c.from << "-" << c.to;
        EXPECT_EQ(rec.opponent_king_sq, king);
    }
    // Without a prediction nothing happens.
    const auto cells = board_copy();
    rec.expected_from = 0;
    rec.take_back_assumed_move();
    EXPECT_EQ(board_copy(), cells);
}

// The position-floor fixture reads placements as the game does: the same board, lists and keys.
TEST(PositionFixture, ReadsPlacementsAsTheGameDoes) {
    fill_zobrist();
    const char* placements[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "8/8/8/8/8/4k3/1p6/4K2R",
                                "r3k2r/pP3ppp/2n2q2/3pp3/2B1P1b1/2NP1N2/P1P2PPP/R2QK2R"};
    for (const char* placement : placements)
        for (const int colour : {0, 1}) {
            set_position(placement, colour);
            Position pos;
            set_position(pos, placement, colour);
            for (int sq = 0; sq < BOARD_CELLS; ++sq)
                ASSERT_EQ(pos.board[sq], rec.board[sq]) << placement << " " << sq;
            EXPECT_EQ(pos.hash_key, rec.hash_key) << placement;
            EXPECT_EQ(pos.pawn_key, rec.pawn_key) << placement;
            EXPECT_EQ(pos.engine_king_sq, rec.engine_king_sq) << placement;
            EXPECT_EQ(pos.opponent_king_sq, rec.opponent_king_sq) << placement;
        }
}

// The console keeps the engine's rights alone. Until its game starts they stand under both
// colours, since the colour the engine plays is settled only then (force mode plays white's moves as
// the engine's): a castle there leaves none for either colour. Then only the engine's colour keeps
// them, so that once they are lost the game holds no right at all.
TEST_F(GameBoardTest, ConsoleRightsBelongToTheEngineWhicheverColourItPlays) {
    constexpr int ALL = 15;
    for (int colour : {0, 1}) {
        set_position("r3k2r/8/8/8/8/8/8/R3K2R", colour);
        rec.real_game.castling = ALL;
        EXPECT_EQ(rec.castle_rights(), 3) << colour;
        rec.keep_engine_castling_only();
        EXPECT_EQ(rec.real_game.castling, colour == 0 ? 3 : 12);
        EXPECT_EQ(rec.castle_rights(), 3) << colour;
        rec.update_castle_rights(rec.engine_king_sq, rec.engine_king_sq + 10);
        EXPECT_EQ(rec.real_game.castling, 0) << colour;
    }

    set_position("4k3/8/8/8/8/8/8/R3K2R", 0);
    rec.real_game.castling = ALL;
    rec.apply_game_move(129, 129, OPPONENT_QUEEN);
    for (int colour : {0, 1}) {
        rec.engine_colour = colour;
        EXPECT_EQ(rec.castle_rights(), 0) << colour;
    }
    rec.engine_colour = 0;
}

}  // namespace

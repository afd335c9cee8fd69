// The legal-move walk from the initial position: both generator families, the search's
// make/unmake steps and legality judged one ply late by the king-capture flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "movegen/movegen.h"
#include "position/board.h"
#include "position/keys.h"
#include "search/search_thread.h"
#include "support/floor_record.h"
#include "support/movegen_setup.h"

namespace {

// The walk is the move generator's: its record alone.
MoveGen& rec = floor_record<MoveGen>();

std::vector<int> sorted(const int* first, const int* last) {
    std::vector<int> out(first, last);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(MovegenWalk, InitialPositionCountsForBothEngineColours) {
    // White moves first. With the engine black its pawns may not double-step beside an opponent
    // pawn, which removes 258 of the standard 197281 lines at depth 4.
    struct Case {
        int colour;
        unsigned long long counts[4];
    };
    const Case cases[] = {{0, {20, 400, 8902, 197281}}, {1, {20, 400, 8902, 197023}}};
    movegen_init_tables();
    for (const Case& c : cases) {
        rec.engine_colour = c.colour;
        rec.new_game_setup();
        rec.rebuild_piece_lists();
        rec.compute_keys();
        int board_before[BOARD_CELLS];
        std::copy(rec.board, rec.board + BOARD_CELLS, board_before);
        const std::vector<int> engine_list = sorted(rec.engine_pieces, rec.engine_pieces_end);
        const std::vector<int> opponent_list = sorted(rec.opponent_pieces, rec.opponent_pieces_end);
        const uint64_t hash_before = rec.hash_key;
        const uint64_t pawn_before = rec.pawn_key;
        rec.ply = 0;

        for (int depth = 1; depth <= 4; ++depth) {
            SCOPED_TRACE(::testing::Message() << "colour " << c.colour << " depth " << depth);
            EXPECT_EQ(rec.walk_moves(c.colour == 0 ? Side::Engine : Side::Opponent, depth),
                      c.counts[depth - 1]);
            EXPECT_TRUE(std::equal(rec.board, rec.board + BOARD_CELLS, board_before));
            EXPECT_EQ(sorted(rec.engine_pieces, rec.engine_pieces_end), engine_list);
            EXPECT_EQ(sorted(rec.opponent_pieces, rec.opponent_pieces_end), opponent_list);
            EXPECT_EQ(rec.engine_king_sq, c.colour == 0 ? 25 : 24);
            EXPECT_EQ(rec.opponent_king_sq, c.colour == 0 ? 95 : 94);
            EXPECT_EQ(rec.hash_key, hash_before);
            EXPECT_EQ(rec.pawn_key, pawn_before);
            EXPECT_EQ(rec.ply, 0);
        }
    }
}

}  // namespace

// Quiescence search: stand pat, which captures are searched and which are skipped as losing.
#include <gtest/gtest.h>

#include "eval/eval.h"
#include "position/keys.h"
#include "search/search.h"
#include "search/search_thread.h"
#include "support/floor_record.h"
#include "support/position_fixture.h"
#include "support/search_setup.h"

namespace {

// Every test here is of the search's floor: a search thread's record alone, on small shared tables.
SearchThread& rec = floor_record<SearchThread>();

// Stand-pat score of the engine at the root of a quiescence search on the board.
int stand_pat() { return rec.evaluate(rec.hash_key, rec.pawn_key) + board_material(rec); }

struct CaptureCase {
    const char* name;
    const char* placement;  // engine plays white and is to move; it has exactly one capture or push
    bool searched;
};

const CaptureCase CAPTURES[] = {
    {"bishop takes a pawn that a pawn defends: skipped", "4k3/5p2/4p3/8/2B5/8/8/4K3", false},
    {"bishop takes a loose pawn: searched", "4k3/8/4p3/8/2B5/8/8/4K3", true},
    {"pawn takes a defended bishop: searched", "4k3/2p5/3b4/4P3/8/8/8/4K3", true},
    {"promotion push onto an attacked square: searched", "7r/1P6/8/8/8/8/8/k3K3", true},
};

class QuiesceCaptures : public ::testing::TestWithParam<CaptureCase> {};

// A searched move shows as a quiescence node one ply deeper (sel_depth 2 or more).
TEST_P(QuiesceCaptures, LosingCapturesAreSkippedOthersSearched) {
    const CaptureCase& c = GetParam();
    set_position(rec, c.placement, 0);
    search_root_reset(rec, 1);
    rec.quiesce_engine(-32000, 32000, board_material(rec));
    EXPECT_EQ(rec.sel_depth > 1, c.searched) << c.name;
    EXPECT_GE(rec.sel_depth, 1);
    EXPECT_EQ(rec.ply, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuiesceCaptures, ::testing::ValuesIn(CAPTURES));

TEST(Quiesce, StandPatAtOrAboveBetaReturnsBetaItself) {
    // The engine could win a rook, but standing pat already reaches beta.
    set_position(rec, "4k3/8/8/3r4/8/4N3/8/4K3", 0);
    search_root_reset(rec, 1);
    const int s = stand_pat();
    EXPECT_EQ(rec.quiesce_engine(s - 60, s - 50, board_material(rec)), s - 50);
    // The opponent's mirror: at or below alpha it returns alpha.
    search_root_reset(rec, 1);
    EXPECT_EQ(rec.quiesce_opponent(s + 60, s + 50, board_material(rec)), s + 50);
}

TEST(Quiesce, NoCaptureReturnsTheBetterOfBoundAndStandPat) {
    set_position(rec, "4k3/8/8/8/8/8/3P4/4K3", 0);
    search_root_reset(rec, 1);
    const int s = stand_pat();
    EXPECT_EQ(rec.quiesce_engine(-32000, 32000, board_material(rec)), s);
    search_root_reset(rec, 1);
    EXPECT_EQ(rec.quiesce_engine(s + 10, 32000, board_material(rec)), s + 10);
    search_root_reset(rec, 1);
    EXPECT_EQ(rec.quiesce_opponent(32000, -32000, board_material(rec)), s);
}

TEST(Quiesce, WinsTheLooseRookAndNotTheDefendedPawn) {
    set_position(rec, "4k3/8/8/3r4/8/4N3/8/4K3", 0);
    search_root_reset(rec, 1);
    const int material = board_material(rec);
    EXPECT_GT(rec.quiesce_engine(-32000, 32000, material), material + 500);
    EXPECT_EQ(rec.pv_from[1][1], square_of(rec, "e3"));
    EXPECT_EQ(rec.pv_to[1][1], square_of(rec, "d5"));
}

TEST(Quiesce, IllegalParentMoveScoresTheKingCapture) {
    // The opponent was in check and left its king on the rook's file.
    set_position(rec, "4k3/8/8/8/8/8/8/4RK2", 0);
    search_root_reset(rec, 1);
    rec.ply = 3;
    rec.in_check[3] = 1;
    EXPECT_EQ(rec.quiesce_engine(-32000, 32000, 600), 10000 - 7 * 4);
    EXPECT_EQ(rec.node_count, 0);
    EXPECT_EQ(rec.ply, 3);
}

}  // namespace

// Static exchange on one square: cheapest capturer first, either side may stop, bounded result.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "eval/eval.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "search/search.h"
#include "search/search_thread.h"
#include "support/floor_record.h"
#include "support/position_fixture.h"
#include "support/search_setup.h"

namespace {

// Every test here is of the search's floor: a search thread's record alone, on small shared tables.
SearchThread& rec = floor_record<SearchThread>();

enum class First { Opponent, Engine };

struct ExchangeCase {
    const char* name;
    const char* placement;  // engine plays white
    const char* square;
    First first;
    int lower, upper, m;
    int expected;
};

// Engine pieces are upper case (white).
const ExchangeCase CASES[] = {
    {"knight attacked by a pawn, undefended", "4k3/8/8/3p4/4N3/8/8/4K3", "e4", First::Opponent, -2000, 2000,
     0, -300},
    {"knight attacked by a pawn, defended by a pawn", "4k3/8/8/3p4/4N3/3P4/8/4K3", "e4", First::Opponent,
     -2000, 2000, 0, -200},
    {"knight attacked by nothing", "4k3/8/8/8/4N3/8/8/4K3", "e4", First::Opponent, -2000, 2000, 0, 0},
    {"queen taken by a rook, bishop takes back", "3rk3/8/8/8/3Q4/4B3/8/4K3", "d4", First::Opponent, -2000,
     2000, 0, -400},
    {"loss clipped at the lower bound", "4k3/8/8/3p4/4N3/8/8/4K3", "e4", First::Opponent, -100, 2000, 0,
     -100},
    {"opponent stops when the balance is at the lower bound", "4k3/8/8/3p4/4N3/8/8/4K3", "e4",
     First::Opponent, 0, 2000, 0, 0},
    {"opponent pawn takes and promotes", "4k3/8/8/8/8/8/1p6/R3K3", "a1", First::Opponent, -2000, 2000, 0,
     -1300},
    // Rook takes knight, rook takes rook, and only then can the queen behind join in.
    {"a queen behind the rook joins once the rook has gone", "3qk3/3r4/8/8/3N4/8/3R4/4K3", "d4",
     First::Opponent, -2000, 2000, 0, -300},
    {"engine takes an undefended rook", "4k3/8/8/3r4/8/4N3/8/4K3", "d5", First::Engine, -2000, 2000, 0, 500},
    {"engine takes a rook defended by a pawn", "4k3/8/2p5/3r4/8/4N3/8/4K3", "d5", First::Engine, -2000, 2000,
     0, 200},
    {"engine pawn takes and promotes", "r3k3/1P6/8/8/8/8/8/4K3", "a8", First::Engine, -2000, 2000, 0, 1300},
    {"engine has nothing that reaches", "4k3/8/8/3r4/8/8/8/4K3", "d5", First::Engine, -2000, 2000, 0, 0},
    {"blocked line does not count", "4k3/8/8/3r4/8/3P4/3Q4/4K3", "d5", First::Engine, -2000, 2000, 0, 0},
};

class ExchangeTable : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(ExchangeTable, ResultAndPositionRestored) {
    const ExchangeCase& c = GetParam();
    search_tables_fill();
    set_position(rec, c.placement, 0);
    rec.reset_piece_values();
    rec.ply = 3;
    const SearchSnapshot before = take_snapshot(rec);
    const int target = square_of(rec, c.square);
    const int got = c.first == First::Opponent ? rec.exchange_opponent_first(c.upper, c.lower, c.m, target)
                                               : rec.exchange_engine_first(c.lower, c.upper, c.m, target);
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(snapshot_difference(before, take_snapshot(rec)), "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExchangeTable, ::testing::ValuesIn(CASES));

TEST(Exchange, CaptureOnTheEngineKingReturnsLowerBoundAndFlagsIt) {
    search_tables_fill();
    set_position(rec, "4k3/8/8/8/8/8/8/r3K3", 0);
    rec.reset_piece_values();
    rec.ply = 3;
    rec.opponent_captures_king = 0;
    EXPECT_EQ(rec.exchange_opponent_first(2000, -2000, 0, square_of(rec, "e1")), -2000);
    EXPECT_EQ(rec.opponent_captures_king, 1);
}

TEST(Exchange, PlyGuardAtSixtyOne) {
    search_tables_fill();
    set_position(rec, "4k3/8/8/3r4/8/4N3/8/4K3", 0);
    rec.reset_piece_values();
    const int target = square_of(rec, "d5");

    // The opponent's turn deeper than ply 60 returns its lower bound without counting a node.
    rec.ply = 61;
    rec.node_count = 0;
    EXPECT_EQ(rec.exchange_opponent_first(2000, -2000, 0, square_of(rec, "e3")), -2000);
    EXPECT_EQ(rec.node_count, 0);

    // The engine's turn still lists its capture at ply 62; the answer returns at once, so the
    // knight's capture of the rook is not counted as won.
    rec.node_count = 0;
    EXPECT_EQ(rec.exchange_engine_first(-2000, 2000, 0, target), 0);
    EXPECT_EQ(rec.node_count, 1);
    EXPECT_EQ(rec.move_from[62 * PLY_BLOCK], square_of(rec, "e3"));
    EXPECT_EQ(rec.move_to[62 * PLY_BLOCK], target);
    EXPECT_EQ(rec.ply, 61);
}

TEST(Exchange, EngineCapturesToListsEveryAttackerCheapestFirstInScore) {
    search_tables_fill();
    // Pawn, knight and rook attack d5; the bishop on b3 is blocked by the pawn on c4.
    set_position(rec, "4k3/8/8/3r4/2P5/1B2N3/8/3RK3", 0);
    rec.ply = 4;
    rec.gen_engine_captures_to(square_of(rec, "d5"));
    const int first = 4 * PLY_BLOCK;
    ASSERT_EQ(rec.engine_list_end, first + 2);
    EXPECT_EQ(rec.move_score[first + 3], STOP_MARK);
    EXPECT_EQ(rec.engine_captures_king, 0);
    int best = first;
    for (int s = first; s <= rec.engine_list_end; ++s)
        if (rec.move_score[s] > rec.move_score[best]) best = s;
    EXPECT_EQ(rec.move_from[best], square_of(rec, "c4"));  // the pawn is the cheapest capturer
}

TEST(Exchange, EngineCapturesToListsARepeatedSquareOnceAndSkipsStaleEntries) {
    search_tables_fill();
    set_position(rec, "4k3/8/8/3r4/2P5/1B2N3/8/3RK3", 0);
    rec.ply = 4;
    const int first = 4 * PLY_BLOCK;
    rec.gen_engine_captures_to(square_of(rec, "d5"));
    std::vector<std::pair<int, int>> clean;
    for (int s = first; s <= rec.engine_list_end; ++s)
        clean.emplace_back(rec.move_from[s], rec.move_score[s]);
    ASSERT_EQ(clean.size(), 3u);

    // Each attacker listed twice, around a stale entry whose cell holds the opponent rook.
    std::vector<int> doubled;
    for (const int* e = rec.engine_pieces; e != rec.engine_pieces_end; ++e) doubled.push_back(*e);
    const size_t n = doubled.size();
    doubled.push_back(square_of(rec, "d5"));
    for (size_t i = 0; i < n; ++i) doubled.push_back(doubled[i]);
    for (size_t i = 0; i < doubled.size(); ++i) rec.engine_pieces[i] = doubled[i];
    rec.engine_pieces_end = rec.engine_pieces + doubled.size();
    rec.gen_engine_captures_to(square_of(rec, "d5"));
    std::vector<std::pair<int, int>> again;
    for (int s = first; s <= rec.engine_list_end; ++s)
        again.emplace_back(rec.move_from[s], rec.move_score[s]);
    EXPECT_EQ(again, clean);
    EXPECT_EQ(rec.move_score[rec.engine_list_end + 1], STOP_MARK);
}

TEST(Exchange, EngineCapturesToFlagsTheOpponentKing) {
    search_tables_fill();
    set_position(rec, "4k3/8/8/8/8/8/8/R3K3", 0);
    rec.ply = 4;
    // A rook on a1 does not reach e8; on a8 it does.
    rec.gen_engine_captures_to(square_of(rec, "e8"));
    EXPECT_EQ(rec.engine_captures_king, 0);
    set_position(rec, "R3k3/8/8/8/8/8/8/4K3", 0);
    rec.gen_engine_captures_to(square_of(rec, "e8"));
    EXPECT_EQ(rec.engine_captures_king, 1);
}

TEST(Exchange, CannotReachKing) {
    search_tables_fill();
    EXPECT_EQ(cannot_reach_king(ENGINE_KNIGHT, 43, 64), 0);
    EXPECT_EQ(cannot_reach_king(ENGINE_KNIGHT, 43, 65), 1);
    EXPECT_EQ(cannot_reach_king(ENGINE_ROOK, 21, 91), 0);  // geometry only: blockers do not matter
    EXPECT_EQ(cannot_reach_king(OPPONENT_BISHOP, 21, 31), 1);
}

}  // namespace

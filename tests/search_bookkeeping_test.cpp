// Move picker, principal-variation table, killers and the constant search tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "movegen/movestack.h"
#include "search/search_thread.h"
#include "support/floor_record.h"

namespace {

// Every test here is of the search's floor: a search thread's record alone, on small shared tables.
SearchThread& rec = floor_record<SearchThread>();

// Writes a list of scores into the block of ply p, closed by the stop mark.
void fill_block(int p, std::initializer_list<int> scores) {
    int slot = p * PLY_BLOCK;
    for (int s : scores) {
        rec.move_from[slot] = 30 + slot - p * PLY_BLOCK;
        rec.move_to[slot] = 50;
        rec.move_score[slot++] = s;
    }
    rec.move_score[slot] = STOP_MARK;
}

TEST(PickBestMove, HighestFirstTiesToTheLowerSlotAndTakenSlotsMarked) {
    rec.ply = 5;
    fill_block(5, {5, 9, 9, 2});
    const int first = 5 * PLY_BLOCK;
    EXPECT_EQ(rec.pick_best_move(), first + 1);
    EXPECT_EQ(rec.pick_best_move(), first + 2);
    EXPECT_EQ(rec.pick_best_move(), first + 0);
    EXPECT_EQ(rec.pick_best_move(), first + 3);
    for (int s = first; s < first + 4; ++s) EXPECT_EQ(rec.move_score[s], PICK_TAKEN);
}

TEST(PickBestMove, TableMoveIsStillPickedLast) {
    rec.ply = 7;
    fill_block(7, {PICK_TAKEN, TABLE_MOVE_RESCORE, PICK_TAKEN});
    EXPECT_EQ(rec.pick_best_move(), 7 * PLY_BLOCK + 1);
    // A losing capture (far below zero) still comes before the table move.
    fill_block(7, {TABLE_MOVE_RESCORE, -2000 - 32768});
    EXPECT_EQ(rec.pick_best_move(), 7 * PLY_BLOCK + 1);
    EXPECT_EQ(rec.pick_best_move(), 7 * PLY_BLOCK);
}

// The sorted order must be the order in which repeated picks hand the untaken slots out.
TEST(SortUntakenMoves, GivesThePickOrderAndMarksNothing) {
    // A long list with many equal scores, from a fixed linear congruential sequence.
    std::vector<int> many;
    uint32_t x = 12345;
    for (int i = 0; i < 127; ++i) {
        x = x * 1103515245u + 12345u;
        many.push_back(static_cast<int>((x >> 16) % 7) * 1000 - 3000);
    }
    const std::vector<std::vector<int>> cases = {
        {5, 9, 9, 2},
        {PICK_TAKEN, 7, PICK_TAKEN, 7, 8},  // taken slots are skipped
        {TABLE_MOVE_RESCORE, -2000 - 32768, 39005, 47800,
         -32000},  // table move last, losing capture before it
        {3, 3, 3, 3, 3},
        {},
        many,
    };
    rec.ply = 9;
    const int first = 9 * PLY_BLOCK;
    for (const std::vector<int>& scores : cases) {
        // The reference: pick until every untaken slot is handed out.
        int slot = first;
        for (int v : scores) rec.move_score[slot++] = v;
        rec.move_score[slot] = STOP_MARK;
        int untaken = 0;
        for (int v : scores) untaken += v != PICK_TAKEN;
        std::vector<int> picked;
        for (int n = 0; n < untaken; ++n) picked.push_back(rec.pick_best_move());

        slot = first;
        for (int v : scores) rec.move_score[slot++] = v;
        ASSERT_EQ(rec.sort_untaken_moves(), untaken) << scores.size() << " scores";
        const std::vector<int> sorted(rec.sorted_moves[9], rec.sorted_moves[9] + untaken);
        EXPECT_EQ(sorted, picked) << scores.size() << " scores";
        for (int i = 0; i < static_cast<int>(scores.size()); ++i)
            EXPECT_EQ(rec.move_score[first + i], scores[i]);
    }
}

TEST(UpdatePv, CopiesTheChildLineUpToPvEnd) {
    for (int c = 0; c < MAX_PLY; ++c) {
        rec.pv_from[6][c] = 600 + c;
        rec.pv_to[6][c] = 700 + c;
        rec.pv_from[5][c] = rec.pv_to[5][c] = -1;
    }
    rec.pv_end = 7;
    rec.ply = 5;
    rec.update_pv(31, 41);
    EXPECT_EQ(rec.pv_from[5][5], 31);
    EXPECT_EQ(rec.pv_to[5][5], 41);
    EXPECT_EQ(rec.pv_from[5][6], 606);
    EXPECT_EQ(rec.pv_to[5][7], 707);
    EXPECT_EQ(rec.pv_from[5][8], -1);  // beyond pv_end nothing is copied
    EXPECT_EQ(rec.pv_from[5][4], -1);

    // At ply = pv_end only the node's own column is written.
    for (int c = 0; c < MAX_PLY; ++c) rec.pv_from[7][c] = -1;
    rec.ply = 7;
    rec.update_pv(32, 42);
    EXPECT_EQ(rec.pv_from[7][7], 32);
    EXPECT_EQ(rec.pv_from[7][8], -1);
}

TEST(UpdateKillers, NewMoveShiftsRepeatedFirstKeepsSecondSwaps) {
    rec.ply = 9;
    rec.killer1_from[9] = 31;
    rec.killer1_to[9] = 41;
    rec.killer2_from[9] = 32;
    rec.killer2_to[9] = 42;

    rec.update_killers(31, 41);  // already first: nothing changes
    EXPECT_EQ(rec.killer1_from[9], 31);
    EXPECT_EQ(rec.killer2_from[9], 32);

    rec.update_killers(32, 42);  // the second: the pairs swap
    EXPECT_EQ(rec.killer1_from[9], 32);
    EXPECT_EQ(rec.killer1_to[9], 42);
    EXPECT_EQ(rec.killer2_from[9], 31);
    EXPECT_EQ(rec.killer2_to[9], 41);

    rec.update_killers(31, 51);  // same from, different to: a new move
    EXPECT_EQ(rec.killer1_from[9], 31);
    EXPECT_EQ(rec.killer1_to[9], 51);
    EXPECT_EQ(rec.killer2_from[9], 32);
    EXPECT_EQ(rec.killer2_to[9], 42);
}

TEST(SearchTables, ReductionTableMatchesReferenceValues) {
    init_search_tables();
    const int columns[] = {2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 30, 40, 60, 100, 255};
    struct Row {
        int d;
        int values[15];
    };
    const Row rows[] = {
        {2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {3, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 3}},
        {4, {0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3}},
        {6, {0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 5}},
        {10, {0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 4, 4, 4, 5, 6}},
        {20, {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 5, 6, 7, 8}},
        {63, {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7, 7, 8, 9, 11}},
    };
    for (const Row& row : rows)
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(lmr_reduction[row.d][columns[i]], row.values[i])
                << "d " << row.d << " m " << columns[i];
    // The borders of the first reductions, where rounding decides.
    EXPECT_EQ(lmr_reduction[3][6], 1);
    EXPECT_EQ(lmr_reduction[3][5], 0);
    EXPECT_EQ(lmr_reduction[2][17], 1);
    EXPECT_EQ(lmr_reduction[2][16], 0);
    for (int m = 0; m < 256; ++m) EXPECT_EQ(lmr_reduction[1][m] + lmr_reduction[0][m], 0);
    for (int d = 0; d < 256; ++d) EXPECT_EQ(lmr_reduction[d][1] + lmr_reduction[d][0], 0);
}

TEST(SearchTables, MarginsAndMoveCountLimits) {
    init_search_tables();
    EXPECT_EQ(futility_margin[0], 70);
    EXPECT_EQ(futility_margin[1], 70);
    EXPECT_EQ(futility_margin[8], 560);
    EXPECT_EQ(futility_margin[63], 4410);
    EXPECT_EQ(razor_margin[0], 200);
    EXPECT_EQ(razor_margin[1], 300);
    EXPECT_EQ(razor_margin[2], 300);
    const int not_improving[] = {0, 3, 4, 7, 12, 16, 22, 28, 38};
    const int improving[] = {0, 5, 8, 13, 21, 31, 43, 57, 74};
    for (int p = 0; p < 9; ++p) {
        EXPECT_EQ(lmp_limit[0][p], not_improving[p]);
        EXPECT_EQ(lmp_limit[1][p], improving[p]);
    }
    EXPECT_EQ(lmp_limit[0][9], 256);
    EXPECT_EQ(lmp_limit[1][255], 256);
}

}  // namespace

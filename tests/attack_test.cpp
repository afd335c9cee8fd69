// Attack tables, the king-attack tests with their per-ply cache, and castle legality.
#include "position/attack.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "position/keys.h"
#include "search/search_thread.h"
#include "support/position_fixture.h"
#include "support/floor_test.h"

namespace {

// The attack tests are the position's, castle legality the move generator's: each on its own
// floor's record.
template <class Record>
class OnFloor : public FloorTest<Record> {
   protected:
    void SetUp() override {
        fill_zobrist();
        this->rec.engine_colour = 0;
        this->rec.new_game_setup();  // the tables read only the border
        build_attack_tables();
        this->rec.ply = 3;
        this->rec.iteration_depth = 10;
        for (int& sq : this->rec.checker_sq) sq = 0;
    }
};
using AttackTest = OnFloor<Position>;

TEST_F(AttackTest, RayStepIsTheUnitStepOfStraightLines) {
    for (int d = -77; d <= 77; ++d) {
        int expected = 0;
        for (int unit : {1, 9, 10, 11})
            for (int k = 1; k <= 7; ++k) {
                if (d == unit * k) expected = unit;
                if (d == -unit * k) expected = -unit;
            }
        EXPECT_EQ(ray_step(d), expected) << "difference " << d;
    }
}

TEST_F(AttackTest, CanAttackGeometry) {
    struct Case {
        int code, from, to, expected;
    };
    const Case cases[] = {
        // Pawns attack forwards diagonally only: the engine's upwards, the opponent's downwards.
        {ENGINE_PAWN, 54, 63, 1},
        {ENGINE_PAWN, 54, 65, 1},
        {ENGINE_PAWN, 54, 43, 0},
        {ENGINE_PAWN, 54, 45, 0},
        {ENGINE_PAWN, 54, 64, 0},
        {OPPONENT_PAWN, 54, 43, 1},
        {OPPONENT_PAWN, 54, 45, 1},
        {OPPONENT_PAWN, 54, 63, 0},
        {OPPONENT_PAWN, 54, 65, 0},
        // Knights, never across the border.
        {ENGINE_KNIGHT, 21, 42, 1},
        {ENGINE_KNIGHT, 21, 33, 1},
        {OPPONENT_KNIGHT, 21, 42, 1},
        {ENGINE_KNIGHT, 28, 49, 0},
        {ENGINE_KNIGHT, 21, 31, 0},
        // Sliders see the whole ray, whatever stands on it (the set-up has pawns between).
        {ENGINE_ROOK, 21, 91, 1},
        {OPPONENT_ROOK, 21, 28, 1},
        {ENGINE_ROOK, 21, 32, 0},
        {ENGINE_ROOK, 28, 31, 0},
        {ENGINE_BISHOP, 21, 98, 1},
        {OPPONENT_BISHOP, 28, 91, 1},
        {ENGINE_BISHOP, 21, 31, 0},
        {ENGINE_BISHOP, 28, 39, 0},
        {ENGINE_QUEEN, 21, 98, 1},
        {OPPONENT_QUEEN, 21, 91, 1},
        {ENGINE_QUEEN, 21, 42, 0},
        // Kings: one step any way.
        {ENGINE_KING, 55, 66, 1},
        {OPPONENT_KING, 55, 44, 1},
        {ENGINE_KING, 55, 54, 1},
        {ENGINE_KING, 55, 75, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(can_attack[c.code][c.from][c.to], c.expected) << c.code << ": " << c.from << "-" << c.to;

    // Nothing attacks a border cell, and codes that are not pieces attack nothing.
    int wrong = 0;
    for (int code = 0; code < 23; ++code)
        for (int from = 21; from <= 98; ++from)
            for (int to = 0; to < 128; ++to) {
                if (rec.board[from] == BORDER) continue;
                const bool must_be_zero = rec.board[to] == BORDER || code == 0 || code == 15 || code == 16;
                if (must_be_zero && can_attack[code][from][to]) ++wrong;
            }
    EXPECT_EQ(wrong, 0);
}

// The small difference table, with the walk along the line that a slider needs anyway, answers
// exactly as can_attack does for every pair of squares on the board: the king test and the
// exchange lists rely on it.
TEST_F(AttackTest, DifferenceTableWithTheLineWalkAgreesWithCanAttack) {
    for (int sq = 0; sq < BOARD_CELLS; ++sq)
        if (rec.board[sq] != BORDER) rec.board[sq] = EMPTY;
    int checked = 0;
    int wrong = 0;
    for (int code = 0; code < 23; ++code)
        for (int from = 21; from <= 98; ++from)
            for (int to = 21; to <= 98; ++to) {
                if (rec.board[from] == BORDER || rec.board[to] == BORDER || from == to) continue;
                const bool reaches = rec.piece_reaches(code, from, to);
                ++checked;
                if (reaches != (can_attack[code][from][to] != 0)) {
                    ++wrong;
                    ADD_FAILURE() << "code " << code << " " << from << "-" << to;
                }
            }
    EXPECT_EQ(checked, 23 * 64 * 63);
    EXPECT_EQ(wrong, 0);
    // The difference alone is ambiguous for sliders: h1-a2 lies 3 away like a1-d1.
    EXPECT_TRUE(may_reach(ENGINE_ROOK, 28, 31));
    EXPECT_EQ(can_attack[ENGINE_ROOK][28][31], 0);
}

TEST_F(AttackTest, NoKingAttackedInTheInitialPosition) {
    for (int colour : {0, 1}) {
        set_position(rec, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", colour);
        EXPECT_EQ(rec.engine_king_attacked(), 0);
        EXPECT_EQ(rec.opponent_king_attacked(), 0);
    }
}

TEST_F(AttackTest, BlockedLineAndTheCheckerCache) {
    clear_position(rec, 0);
    put_piece(rec, 21, ENGINE_ROOK);
    put_piece(rec, 27, ENGINE_KING);
    put_piece(rec, 41, OPPONENT_PAWN);
    put_piece(rec, 91, OPPONENT_KING);
    finish_position(rec);
    EXPECT_EQ(rec.opponent_king_attacked(), 0);
    EXPECT_EQ(rec.checker_sq[rec.ply], 0);

    rec.board[41] = EMPTY;
    EXPECT_EQ(rec.opponent_king_attacked(), 1);
    EXPECT_EQ(rec.checker_sq[rec.ply], 21);
    EXPECT_EQ(rec.checker_sq[rec.ply - 1], 0);  // each ply has its own entry
    EXPECT_EQ(rec.checker_sq[rec.ply + 1], 0);

    // The cache is tried before the list: a knight that is in no list still counts through it ...
    rec.board[21] = EMPTY;
    rec.board[72] = ENGINE_KNIGHT;
    rec.checker_sq[rec.ply] = 72;
    EXPECT_EQ(rec.opponent_king_attacked(), 1);
    rec.checker_sq[rec.ply] = 0;
    EXPECT_EQ(rec.opponent_king_attacked(), 0);

    // ... and a cached slider whose line is now blocked falls back to the list, which finds the
    // real attacker and caches it.
    rec.board[72] = EMPTY;
    rec.board[21] = ENGINE_ROOK;
    rec.board[56] = ENGINE_BISHOP;  // not listed: only reachable through the cache
    rec.board[73] = OPPONENT_PAWN;  // blocks the bishop's diagonal to 91
    rec.checker_sq[rec.ply] = 56;
    EXPECT_EQ(rec.opponent_king_attacked(), 1);
    EXPECT_EQ(rec.checker_sq[rec.ply], 21);
}

TEST_F(AttackTest, DirectAttackers) {
    struct Case {
        Side attacker;
        int code, sq;
        int king;  // the attacked king's square
        int expected;
    };
    const Case cases[] = {
        {Side::Opponent, OPPONENT_PAWN, 65, 54, 1},   {Side::Opponent, OPPONENT_PAWN, 63, 54, 1},
        {Side::Opponent, OPPONENT_PAWN, 45, 54, 0},   {Side::Opponent, OPPONENT_PAWN, 64, 54, 0},
        {Side::Opponent, OPPONENT_KNIGHT, 73, 54, 1}, {Side::Opponent, OPPONENT_KNIGHT, 74, 54, 0},
        {Side::Opponent, OPPONENT_KING, 65, 54, 1},   {Side::Opponent, OPPONENT_QUEEN, 87, 54, 1},
        {Side::Engine, ENGINE_PAWN, 43, 54, 1},       {Side::Engine, ENGINE_PAWN, 45, 54, 1},
        {Side::Engine, ENGINE_PAWN, 63, 54, 0},       {Side::Engine, ENGINE_PAWN, 65, 54, 0},
        {Side::Engine, ENGINE_KNIGHT, 35, 54, 1},     {Side::Engine, ENGINE_KNIGHT, 44, 54, 0},
        {Side::Engine, ENGINE_KING, 43, 54, 1},       {Side::Engine, ENGINE_BISHOP, 21, 54, 1},
    };
    for (const Case& c : cases) {
        clear_position(rec, 0);
        const bool engine_attacks = c.attacker == Side::Engine;
        put_piece(rec, c.king, engine_attacks ? OPPONENT_KING : ENGINE_KING);
        // The attacker's own king far away, out of the way of every case.
        put_piece(rec, engine_attacks ? 28 : 98, engine_attacks ? ENGINE_KING : OPPONENT_KING);
        put_piece(rec, c.sq, c.code);
        finish_position(rec);
        rec.checker_sq[rec.ply] = 0;
        const int result = engine_attacks ? rec.opponent_king_attacked() : rec.engine_king_attacked();
        EXPECT_EQ(result, c.expected) << c.code << " on " << c.sq << " against " << c.king;
        if (c.expected) {
            EXPECT_EQ(rec.checker_sq[rec.ply], c.sq);
        }
    }
}

TEST_F(AttackTest, StaleEntriesNeverAttack) {
    // The engine's rook on 41 was taken by an opponent rook: 41 stays in the engine's list (and in
    // the cache) but holds an opponent piece that lines up with the opponent's king.
    clear_position(rec, 0);
    put_piece(rec, 25, ENGINE_KING);
    put_piece(rec, 41, ENGINE_ROOK);
    put_piece(rec, 91, OPPONENT_KING);
    finish_position(rec);
    rec.board[41] = OPPONENT_ROOK;
    rec.checker_sq[rec.ply] = 41;
    EXPECT_EQ(rec.opponent_king_attacked(), 0);

    // The same the other way round: an opponent knight's entry now holding an engine knight.
    clear_position(rec, 0);
    put_piece(rec, 25, ENGINE_KING);
    put_piece(rec, 46, OPPONENT_KNIGHT);
    put_piece(rec, 98, OPPONENT_KING);
    finish_position(rec);
    rec.board[46] = ENGINE_KNIGHT;
    rec.checker_sq[rec.ply] = 46;
    EXPECT_EQ(rec.engine_king_attacked(), 0);
}

// ---- Castle legality (runs the opponent's real capture generator) ----

struct CastleCase {
    const char* fen;
    int colour, code, expected;
};

using CastleTest = OnFloor<MoveGen>;

TEST_F(CastleTest, LegalityAndNothingDisturbed) {
    const CastleCase cases[] = {
        // Engine white, king side 129 (25 -> 27) and queen side 130 (25 -> 23).
        {"4k3/8/8/8/8/8/8/R3K2R", 0, 129, 1},
        {"4k3/8/8/8/8/8/8/R3K2R", 0, 130, 1},
        {"4kr2/8/8/8/8/8/8/R3K2R", 0, 129, 0},   // f1 (26) attacked
        {"4k1r1/8/8/8/8/8/8/R3K2R", 0, 129, 0},  // g1 (27) attacked
        {"4k2r/8/8/8/8/8/8/R3K2R", 0, 129, 1},   // only the rook on h1 is attacked
        {"2r1k3/8/8/8/8/8/8/R3K2R", 0, 129, 1},  // c1 attacked: irrelevant for the king side
        {"3rk3/8/8/8/8/8/8/R3K2R", 0, 129, 1},   // d1
        {"1r2k3/8/8/8/8/8/8/R3K2R", 0, 129, 1},  // b1
        {"1r2k3/8/8/8/8/8/8/R3K2R", 0, 130, 1},  // b1 attacked but empty: the king never crosses it
        {"2r1k3/8/8/8/8/8/8/R3K2R", 0, 130, 0},  // c1
        {"3rk3/8/8/8/8/8/8/R3K2R", 0, 130, 0},   // d1
        {"r3k3/8/8/8/8/8/8/RN2K2R", 0, 130, 0},  // b1 occupied
        {"4k3/8/8/8/8/8/8/R3KN1R", 0, 129, 0},   // f1 occupied
        {"4r1k1/8/8/8/8/8/8/R3K2R", 0, 129, 0},  // in check
        {"4r1k1/8/8/8/8/8/8/R3K2R", 0, 130, 0},
        {"4k3/8/8/8/8/8/8/R3K3", 0, 129, 0},     // no rook
        {"4k3/8/8/8/8/8/8/R2K3R", 0, 130, 0},    // king not at home
        {"4k3/8/8/8/8/3n4/8/R3K2R", 0, 129, 0},  // knight on d3 gives check
        {"4k3/8/8/8/8/8/6p1/R3K2R", 0, 129, 0},  // pawn on g2 attacks f1
        // Engine black, king side 131 (24 -> 22) and queen side 132 (24 -> 26).
        {"r3k2r/8/8/8/8/8/8/4K3", 1, 131, 1},
        {"r3k2r/8/8/8/8/8/8/4K3", 1, 132, 1},
        {"r3k2r/8/8/8/8/8/8/4KR2", 1, 131, 0},   // f8 attacked
        {"r3k2r/8/8/8/8/8/8/1R2K3", 1, 132, 1},  // b8 attacked but empty
        {"r3k2r/8/8/8/8/8/8/3RK3", 1, 132, 0},   // d8
        {"r3k2r/8/8/8/8/8/8/3RK3", 1, 131, 1},
    };
    for (const CastleCase& c : cases) {
        set_position(rec, c.fen, c.colour);
        // Fill the caller's own block so that any write into it shows.
        for (int slot = rec.ply * PLY_BLOCK; slot < (rec.ply + 1) * PLY_BLOCK; ++slot)
            rec.move_from[slot] = 7;
        std::array<int, BOARD_CELLS> cells;
        std::copy(rec.board, rec.board + BOARD_CELLS, cells.begin());
        const int king = rec.engine_king_sq;
        const int caller_ply = rec.ply;

        EXPECT_EQ(rec.engine_castle_legal(c.code), c.expected) << c.fen << " code " << c.code;

        EXPECT_TRUE(std::equal(cells.begin(), cells.end(), rec.board)) << c.fen;
        EXPECT_EQ(rec.engine_king_sq, king);
        EXPECT_EQ(rec.ply, caller_ply);
        int touched = 0;
        for (int slot = rec.ply * PLY_BLOCK; slot < (rec.ply + 1) * PLY_BLOCK; ++slot)
            touched += rec.move_from[slot] != 7;
        EXPECT_EQ(touched, 0) << c.fen;
    }

    // Codes other than 129..132 are never legal.
    set_position(rec, "4k3/8/8/8/8/8/8/R3K2R", 0);
    for (int code : {0, 1, 128, 133}) EXPECT_EQ(rec.engine_castle_legal(code), 0) << code;
}

}  // namespace

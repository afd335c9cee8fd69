// Search piece values, game phase, the blend, both caches, and the pawn-structure term.
#include <gtest/gtest.h>

#include <initializer_list>

#include "eval/eval.h"
#include "position/board.h"
#include "position/keys.h"
#include "support/eval_fixture.h"
#include "support/floor_record.h"
#include "support/position_fixture.h"

namespace {

// Every test here is of the evaluation's floor: its record alone (24 MiB of caches, made once).
Evaluator& rec = floor_record<Evaluator>();

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
constexpr const char* NO_BLACK_QUEEN = "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

TEST(SearchPieceValues, ScalesOpponentPiecesByMaterialRatio) {
    struct Case {
        const char* placement;
        int colour;
        int phase;                                                  // game_phase left by the last evaluation
        int pawn, knight, bishop, rook, queen;                      // engine's values
        int opp_knight, opp_bishop, opp_rook, opp_queen, opp_king;  // scaled
        int balance;
    };
    const Case cases[] = {
        // Equal material: t1 = 2v, t2 = 2v, t3 = 2v, v' = v.
        {INITIAL, 0, 0, 110, 460, 480, 677, 1263, 460, 480, 677, 1263, 10000, 0},
        // e = 5377, o = 4114: raised, the king 10000 -> 23069, 21534, 20767 -> 10383.
        {NO_BLACK_QUEEN, 0, 7, 110, 460, 480, 677, 1263, 477, 498, 702, 1311, 10383, 1263},
        // Colours exchanged, e = 4114, o = 5377: lowered, the king 17651, 18825, 19412 -> 9706.
        {NO_BLACK_QUEEN, 1, 0, 110, 460, 480, 677, 1263, 446, 465, 657, 1225, 9706, -1263},
        // Endgame values; e + 1 = 259, o + 1 = 130: rook 714 -> 2136, 1782, 1605 -> 802.
        {"4k3/4p3/8/8/8/8/3PP3/4K3", 0, 10, 129, 412, 430, 714, 1375, 463, 483, 802, 1545, 11240, 129},
    };
    for (const Case& c : cases) {
        rec.reset_piece_values();
        set_position(rec, c.placement, c.colour);
        rec.game_phase = c.phase;
        EXPECT_EQ(rec.set_search_piece_values(), c.balance) << c.placement;
        EXPECT_EQ(rec.piece_value[ENGINE_PAWN], c.pawn);
        EXPECT_EQ(rec.piece_value[ENGINE_KNIGHT], c.knight);
        EXPECT_EQ(rec.piece_value[ENGINE_BISHOP], c.bishop);
        EXPECT_EQ(rec.piece_value[ENGINE_ROOK], c.rook);
        EXPECT_EQ(rec.piece_value[ENGINE_QUEEN], c.queen);
        EXPECT_EQ(rec.piece_value[ENGINE_KING], 20000);
        EXPECT_EQ(rec.piece_value[OPPONENT_PAWN], c.pawn);  // never scaled
        EXPECT_EQ(rec.piece_value[OPPONENT_KNIGHT], c.opp_knight) << c.placement;
        EXPECT_EQ(rec.piece_value[OPPONENT_BISHOP], c.opp_bishop) << c.placement;
        EXPECT_EQ(rec.piece_value[OPPONENT_ROOK], c.opp_rook) << c.placement;
        EXPECT_EQ(rec.piece_value[OPPONENT_QUEEN], c.opp_queen) << c.placement;
        EXPECT_EQ(rec.piece_value[OPPONENT_KING], c.opp_king) << c.placement;
        EXPECT_EQ(rec.exchange_value[OPPONENT_ROOK], 500);  // exchange values never change
    }
}

TEST(Evaluate, PhaseAndBlend) {
    struct Case {
        const char* placement;
        int phase;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", 0},   // full material
        {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR", 4},     // queens off: 10 - 12 / 2
        {"3qk3/pppppppp/8/8/8/8/PPPPPPPP/3QK3", 6},             // queens only
        {"r2qk3/pppppppp/8/8/8/8/PPPPPPPP/4K3", 6},             // 6 - 1 / 2 truncates to 6
        {"4k3/pp6/8/8/8/8/5PPP/4K3", 10},                       // kings and pawns
        {"rnbqkbnr/ppppp3/nnn5/8/8/NNN5/PPPPP3/RNBQKBNR", -3},  // promoted knights: 6 - 18 / 2
    };
    for (const Case& c : cases)
        for (int colour : {0, 1}) {
            const EvalSums r = evaluate_fen(rec, c.placement, colour);
            const int score = rec.evaluate(0, 0);
            EXPECT_EQ(rec.game_phase, c.phase) << c.placement;
            EXPECT_EQ(score, ((10 - c.phase) * r.mg + c.phase * r.eg) / 10) << c.placement;
            if (c.phase == 0) {
                EXPECT_EQ(score, r.mg);
            }
            if (c.phase == 10) {
                EXPECT_EQ(score, r.eg);
            }
        }
    // The blend is not trivially one of the two: the first position has mg != eg.
    const EvalSums opening = evaluate_fen(rec, cases[0].placement, 0);
    EXPECT_NE(opening.mg, opening.eg);
}

TEST(Evaluate, CacheHitSkipsEvaluation) {
    fill_zobrist();
    set_position(rec, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R", 0);
    const uint64_t key = rec.hash_key;
    ASSERT_NE(key >> 48, 0u);
    rec.eval_cache[key & (EVAL_CACHE_ENTRIES - 1)] = 0;
    const int first = rec.evaluate(key, rec.pawn_key);
    EXPECT_EQ(rec.eval_cache[key & (EVAL_CACHE_ENTRIES - 1)] >> 16, key >> 48);
    // Change the board but not the key: the stored score comes back, game_phase stays.
    rec.board[93] = EMPTY;
    rec.game_phase = 77;
    EXPECT_EQ(rec.evaluate(key, rec.pawn_key), first);
    EXPECT_EQ(rec.game_phase, 77);
    // An entry is a 16-bit check word over a signed 16-bit score.
    rec.eval_cache[key & (EVAL_CACHE_ENTRIES - 1)] = static_cast<uint32_t>(key >> 48) << 16 | 0xFFF6u;
    EXPECT_EQ(rec.evaluate(key, rec.pawn_key), -10);
    // Another key on the same index misses and replaces the entry.
    const uint64_t other = key ^ (uint64_t{1} << 63);
    rec.board[93] = OPPONENT_BISHOP;
    rec.game_phase = 77;
    const int fresh = rec.evaluate(other, 0);
    EXPECT_EQ(rec.game_phase, 0);
    EXPECT_EQ(rec.eval_cache[key & (EVAL_CACHE_ENTRIES - 1)],
              static_cast<uint32_t>(other >> 48) << 16 | (static_cast<uint32_t>(fresh) & 0xFFFF));
}

TEST(Evaluate, ZeroKeysBypassBothCaches) {
    set_position(rec, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R", 0);
    rec.eval_cache[0] = rec.pawn_cache[0] = 0;
    const int truth = rec.evaluate(0, 0);
    const int pawns = rec.evaluate_pawns(0);
    ASSERT_NE(truth, 0x1234);
    // Entries that a zero key would hit (check word 0) are neither read nor written.
    rec.eval_cache[0] = 0x1234;
    rec.pawn_cache[0] = 0x0321;
    EXPECT_EQ(rec.evaluate(0, 0), truth);
    EXPECT_EQ(rec.evaluate_pawns(0), pawns);
    EXPECT_EQ(rec.eval_cache[0], 0x1234u);
    EXPECT_EQ(rec.pawn_cache[0], 0x0321u);
}

TEST(PawnStructure, CacheByPawnKey) {
    fill_zobrist();
    set_position(rec, "4k3/pp6/8/8/8/8/P6P/4K3", 0);
    const uint64_t key = rec.pawn_key;
    ASSERT_NE(key >> 48, 0u);
    uint32_t& entry = rec.pawn_cache[key & (PAWN_CACHE_ENTRIES - 1)];
    entry = 0;
    const int c = rec.evaluate_pawns(key);
    EXPECT_EQ(c, rec.evaluate_pawns(0));
    EXPECT_EQ(entry, static_cast<uint32_t>(key >> 48) << 16 | (static_cast<uint32_t>(c) & 0xFFFF));
    entry = static_cast<uint32_t>(key >> 48) << 16 | 0x8000u;  // a stored score is sign-extended
    EXPECT_EQ(rec.evaluate_pawns(key), -32768);
}

TEST(PawnStructure, HandWorkedSkeletons) {
    struct Case {
        const char* placement;
        int score;  // twentieths, engine plays white
    };
    const Case cases[] = {
        {INITIAL, 0},
        // a2 and h2 alone: 2 x (-300 placement + 256 passed) - 2 x 400 isolated.
        {"4k3/8/8/8/8/8/P6P/4K3", -888},
        // d7: 100 placement + 3136 passed - 400 isolated.
        {"4k3/3P4/8/8/8/8/8/4K3", 2836},
        // One to five isolated passed pawns stacked on the a-file from a2: placement -300 each,
        // passed 256, 576, 1024, 1600, 2304, isolated 400 each, doubled 200 for two to four.
        {"4k3/8/8/8/8/8/P7/4K3", -444},
        {"4k3/8/8/8/8/P7/P7/4K3", -768},
        {"4k3/8/8/8/P7/P7/P7/4K3", -444},
        {"4k3/8/8/P7/P7/P7/P7/4K3", 456},
        {"4k3/8/P7/P7/P7/P7/P7/4K3", 2260},
        // b2 behind c4 is backward (320 / 2 on a file without enemy pawns), not isolated:
        // b2 -100 + 256, c4 0 + 1024, -160.
        {"4k3/8/8/8/2P5/8/1P6/4K3", 1020},
        // a4 b4 against a6. a4: phalanx 120, -300, blocked. a6: +300, isolated on a file with an
        // engine pawn +200. b4: phalanx 120, -100, a candidate on rank 4 (one sentry on a6, one
        // supporter on a4) +400.
        {"4k3/8/p7/8/PP6/8/8/4K3", 740},
    };
    for (const Case& c : cases) {
        set_position(rec, c.placement, 0);
        EXPECT_EQ(rec.evaluate_pawns(0), c.score) << c.placement;
        // The same skeleton seen from the other side scores the opposite.
        set_position(rec, c.placement, 1);
        EXPECT_EQ(rec.evaluate_pawns(0), -c.score) << c.placement;
    }
}

TEST(PawnStructure, IsolatedAndCandidateTests) {
    set_position(rec, "4k3/8/p7/8/PP6/8/8/4K3", 0);
    EXPECT_EQ(rec.engine_pawn_isolated(51), 0);
    EXPECT_EQ(rec.opponent_pawn_isolated(71), 1);
    EXPECT_EQ(rec.engine_pawn_candidate(52), 1);
    EXPECT_EQ(rec.engine_pawn_candidate(51), 0);  // blocked by the a6 pawn
    // A second sentry on c6 outnumbers the one supporter.
    set_position(rec, "4k3/8/p1p5/8/PP6/8/8/4K3", 0);
    EXPECT_EQ(rec.engine_pawn_candidate(52), 0);
    // Mirror: the opponent's b5 with a5 beside it against the engine's a3.
    set_position(rec, "4k3/8/8/pp6/8/P7/8/4K3", 0);
    EXPECT_EQ(rec.opponent_pawn_candidate(62), 1);
    EXPECT_EQ(rec.opponent_pawn_candidate(61), 0);
    // d5 attacked by c6, defended by c4: a candidate; attacked by c6 and e6 with c5 and e5 beside
    // it (as many supporters as sentries) but no defender: not one.
    set_position(rec, "4k3/8/2p5/3P4/2P5/8/8/4K3", 0);
    EXPECT_EQ(rec.engine_pawn_candidate(64), 1);
    set_position(rec, "4k3/8/2p1p3/2PPP3/8/8/8/4K3", 0);
    EXPECT_EQ(rec.engine_pawn_candidate(64), 0);
}

}  // namespace

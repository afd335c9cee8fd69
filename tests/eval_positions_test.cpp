// Whole positions: hand-worked scores, and the colour-mirror property (the same real position
// evaluated with the engine as white and as black gives opposite scores).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "eval/eval.h"
#include "position/board.h"
#include "support/eval_fixture.h"
#include "support/floor_record.h"
#include "support/position_fixture.h"

namespace {

// Every test here is of the evaluation's floor: its record alone (24 MiB of caches, made once).
Evaluator& rec = floor_record<Evaluator>();

// FEN placements of played-looking middlegames.
constexpr const char* MIDDLEGAMES[] = {
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R",
    "r2q1rk1/pp1bppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB1NQPBP/2RR2K1",
    "r3k2r/ppqbbppp/2nppn2/8/3NP3/2N1BP2/PPPQ2PP/2KR1B1R",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP2BPPP/R1BQK2R",
    "2kr3r/pppq1ppp/2n1bn2/2bpp3/4P3/2PP1N2/PP1NBPPP/R1BQ1RK1",
    "r4rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R",
    "3r1rk1/p4ppp/1qp1bn2/2b1p3/4P3/1BN2Q1P/PPP2PP1/R1B2RK1",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3NPP2/2N1B3/PPPQB1PP/R4RK1",
    "6k1/5ppp/8/8/8/8/5PPP/6K1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R",
    "r2qr1k1/1b1nbppp/p2p1n2/1pp1p3/3PP3/2P2N1P/PPBN1PP1/R1BQR1K1",
};

// Deterministic generator for varied positions.
uint32_t next_random(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// A random legal-looking placement: both kings, up to two queens, rooks, bishops and knights and
// up to eight pawns a side, pawns only on ranks 2 to 7.
std::string random_placement(uint32_t& state) {
    char cells[8][8];
    for (auto& row : cells)
        for (char& c : row) c = '.';
    auto place = [&](char piece, bool pawn) {
        for (;;) {
            const int rank = pawn ? 1 + next_random(state) % 6 : next_random(state) % 8;
            const int file = next_random(state) % 8;
            if (cells[rank][file] == '.') {
                cells[rank][file] = piece;
                return;
            }
        }
    };
    place('K', false);
    place('k', false);
    for (const char* pieces : {"QRRBBNN", "qrrbbnn"})
        for (const char* p = pieces; *p; ++p)
            if (next_random(state) % 3 != 0) place(*p, false);
    if (next_random(state) % 4 == 0) place('Q', false);  // an extra queen now and then
    for (char pawn : {'P', 'p'}) {
        const int n = next_random(state) % 9;
        for (int i = 0; i < n; ++i) place(pawn, true);
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int gap = 0;
        for (int file = 0; file < 8; ++file) {
            if (cells[rank][file] == '.') {
                ++gap;
                continue;
            }
            if (gap) fen += char('0' + gap);
            gap = 0;
            fen += cells[rank][file];
        }
        if (gap) fen += char('0' + gap);
        if (rank) fen += '/';
    }
    return fen;
}

// 1 if a rook and a queen of the same colour share a file with only empty squares between:
// the doubled-rook walk runs towards rank 8 for both sides and finds only rooks, so such a pair
// scores differently for the two sides.
bool has_queen_rook_file_pair(const std::string& placement) {
    char cells[8][8];  // [rank 0..7 from rank 8 down][file]
    int rank = 0, file = 0;
    for (char c : placement) {
        if (c == '/') {
            ++rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            for (int i = 0; i < c - '0'; ++i) cells[rank][file++] = '.';
        } else {
            cells[rank][file++] = c;
        }
    }
    for (int f = 0; f < 8; ++f) {
        char below = '.';
        for (int r = 7; r >= 0; --r) {
            const char c = cells[r][f];
            if (c == '.') continue;
            const bool pair = (below == 'Q' && c == 'R') || (below == 'R' && c == 'Q') ||
                              (below == 'q' && c == 'r') || (below == 'r' && c == 'q');
            if (pair) return true;
            below = c;
        }
    }
    return false;
}

struct Both {
    EvalSums white, black;
    int white_score, black_score;
};

Both evaluate_both_ways(const std::string& placement) {
    Both b;
    b.white = evaluate_fen(rec, placement.c_str(), 0);
    b.white_score = rec.evaluate(0, 0);
    b.black = evaluate_fen(rec, placement.c_str(), 1);
    b.black_score = rec.evaluate(0, 0);
    return b;
}

// Whole middlegame positions worked out term by term by hand. The comments give
// each piece's share of the twentieths sums: placement + tropism, mobility (safe targets), the
// piece's own terms; opponent shares are already sign-reversed (as added to the engine's score).
struct HandWorked {
    const char* placement;
    int colour;             // the engine plays white (0) or black (1)
    int mg20, eg20, pawns;  // twentieths
    int engine_attackers, opponent_attackers;
    int mg, eg, phase, score;
};

const HandWorked HAND_WORKED[] = {
    // Queen's Gambit structure, Ng5 and Bd3 bearing on h7 and f7.
    // Engine: Ng5 100 - 40, 4 safe of 6 (93 / 54), no outpost (f7 guards): 153 / 114.
    //   Bd3 40 - 240, 4 safe of 10 (242 / 203): 42 / 3. Rf1 0 - 240, 1 target (-109 / -148),
    //   closed file: -349 / -388. Ra1 -120 - 320, 2 targets (-62 / -23): -502 / -463.
    //   Qd1 -100 - 560, 11 safe (487 / 891), closed: -173 / 231. Sum -829 / -503.
    // Opponent: Nd7 +200 + 280, 3 safe of 5 (0 / -22): 480 / 502. Be7 0 + 240, 3 safe of 6
    //   (132 / 93): 108 / 147. Ra8 +120 + 320, 2 (-62 / -23): 502 / 463. Rf8 0 + 240, 1 (-109 /
    //   -148): 349 / 388. Qd8 +100 + 560, 6 (285 / 568): 375 / 92. Sum 1814 / 1592.
    // Kings: g1 20 x 50 with full shelter, no attackers: mg 985 + 1000 = 1985. g8: -1000, full
    //   shelter, 32 x (4.0 + 1.8) x 6.25 = 1160 (just under in double; the fused sum 2145.0 is
    //   exact after rounding): 2145. eg: -503 + 1592 - 600 + 600 = 1089.
    // Pawns: c3 defended by b2 +120, c6 by b7 -120; d4 defended +100, placement 100, centre 400;
    //   d5 defended twice -200, -100, centre -400; e6 defended -120, -100, centre -200, no
    //   candidate (two sentries f2 and d4, one supporter f7); the wings cancel: -520.
    // mg (2145 - 520) / 20 = 81, eg (1089 - 520) / 20 = 28, phase 6 - 8 / 2 = 2,
    // score (8 x 81 + 2 x 28) / 10 = 70.
    {"r2q1rk1/pp1nbppp/2p1p3/3p2N1/3P4/2PB4/PP3PPP/R2Q1RK1", 0, 2145, 1089, -520, 2, 0, 81, 28, 2, 70},
    // Knight outpost d5, bishop pair, Qh4 and Rf8 on f2/h2.
    // Engine: Nd5 400 - 160, 5 safe of 8 (195 / 132), outpost 800: 1235 / 1172. Bd3 40 - 240,
    //   5 safe (351 / 312): 151 / 112. Bc1 -320 - 320, 4 safe of 5 (242 / 203): -398 / -437.
    //   Rf1 -240, 2 (-62 / -23), closed: -302 / -263. Ra1 -440, 1 (-109 / -148): -549 / -588.
    //   Qe2 0 - 480, 8 safe (379 / 718), closed: -101 / 238. Sum 36 / 234.
    // Opponent: Bb7 +320, 3 safe of 4 (132 / 93): 188 / 227. Ra8 +440, 4 (31 / 226), closed:
    //   409 / 214. Rf8 +240, 8 safe of 10 (179 / 742), half-open (40 / 160): 21 / -662.
    //   Qh4 +160, 11 safe of 13 (487 / 891), half-open (20 / 80): -347 / -811. Sum 271 / -1032.
    // King g1: t = 307 + 1000 = 1307, full shelter; Rf8 and Qh4 reach f2 and h2:
    //   32 x (2.2 + 2.0) x 6.25 is 840 plus 3.6e-14 in double, and the fused 1307 - that rounds
    //   to just under 467: 466 (a separate multiply and subtract would give 467).
    // King g8: 466 - 1000, f-file without a black pawn +720: 186. Bishop pair (7 - 1) x 100.
    //   eg: 234 - 1032 - 600 + 600 + 600 = -198. mg 186 + 600 = 786.
    // Pawns: a7 backward +80, b6 defended -120 +100, c5 defended twice -200 and a candidate
    //   -400, d6 backward on a file without white pawns +160, -100, centre -200; e4 100 + centre
    //   400 + candidate 400; f2 candidate 200; a2 b2 a7 b7 and the g/h pairs cancel: 320.
    // mg (786 + 320) / 20 = 55, eg (-198 + 320) / 20 = 6, phase 6 - 8 / 2 = 2, score 45.
    {"r4rk1/pb4pp/1p1p4/2pN4/4P2q/3B4/PP2QPPP/R1B2RK1", 0, 786, -198, 320, 0, 2, 55, 6, 2, 45},
    // The engine plays black (squares below as the engine sees the board: its king on g1).
    // Engine: Nd3 100 - 160, 4 safe of 5 (93 / 54): 33 / -6. Rc7 0 - 40, 11 safe of 12 (218 /
    //   890), open 600 / 300, seventh 400 / 800: 1178 / 1950. Re1 60 - 200, 7 safe of 8 (148 /
    //   617), open, on the king's file +400: 1008 / 1177. Qd1 -100 - 480, 8 (379 / 718), closed:
    //   -201 / 138. Sum 2018 / 3259.
    // Opponent: Ng4 -(100 - 40), 4 of 5 (93 / 54), f2/h2 guard: -153 / -114. Nf6 +160, 5 (195 /
    //   132): -35 / 28. Bf3 -(80 - 40), 6 (445 / 406), outpost 4 x 40: -645 / -606. Bc8 +640,
    //   4 of 5 (242 / 203): 398 / 437. Qh4 +160, 6 of 7 (285 / 568), half-open: -145 / -488.
    //   Sum -580 / -743.
    // King g1: 1438 + 1000, no pawn on the g-file -1440: 998; Ng4, Bf3, Qh4 attack:
    //   49 x 7.8 x 6.25 = 2388.75, 998 - 2388.75 truncates to -1390. King e8: -1390 - 200,
    //   empty e- and d-files +1440 +720: 570; both rooks: 32 x 4.4 x 6.25 = 880: 1450. Black's
    //   bishop pair -600; engine d2 pawn blocked by the d3 knight -640. mg 210, eg 3259 - 743
    //   - 600 + 200 - 600 = 1516.
    // Pawns: d2 and d5 isolated passed (356, 1900), doubled -200, isolated -800; f2 and h2
    //   isolated -200 each, h2 -300 and h7 +300; a7 backward +80; b6 defended -120 +100; g7
    //   candidate -200 +100: 716.
    // mg (210 + 716) / 20 = 46, eg (1516 + 716) / 20 = 111, phase 6 - 7 / 2 = 3, score 65.
    {"1k1rq3/p1p1p1pp/2B1n3/QN6/4p3/2N3P1/PPP2r1P/3K1B2", 1, 210, 1516, 716, 2, 3, 46, 111, 3, 65},
};

TEST(EvalWholePosition, HandWorkedMiddlegames) {
    for (const HandWorked& h : HAND_WORKED) {
        const EvalSums r = evaluate_fen(rec, h.placement, h.colour);
        EXPECT_EQ(rec.engine_attackers, h.engine_attackers) << h.placement;
        EXPECT_EQ(rec.opponent_attackers, h.opponent_attackers) << h.placement;
        EXPECT_EQ(r.mg20, h.mg20) << h.placement;
        EXPECT_EQ(r.eg20, h.eg20) << h.placement;
        EXPECT_EQ(r.pawns, h.pawns) << h.placement;
        EXPECT_EQ(r.mg, h.mg) << h.placement;
        EXPECT_EQ(r.eg, h.eg) << h.placement;
        EXPECT_EQ(rec.evaluate(0, 0), h.score) << h.placement;
        EXPECT_EQ(rec.game_phase, h.phase) << h.placement;
    }
}

// 1 if, in the position just evaluated, both kings' middlegame steps ran and at least one had a
// non-zero attack term. Each step truncates its running sum toward zero, the engine king's
// first; truncation toward zero does not commute with adding the other king's integer terms
// when the sign changes, so the two orientations may differ by one twentieth.
bool truncated_between_king_steps() {
    const bool engine_step = rec.opponent_queen_count > 0 && rec.opponent_piece_count > 0;
    const bool opponent_step = rec.engine_queen_count > 0 && rec.engine_piece_count > 0;
    return engine_step && opponent_step && (rec.engine_attackers >= 2 || rec.opponent_attackers >= 2);
}

TEST(EvalMirror, SamePositionFromEitherSideIsOpposite) {
    int checked = 0, twice_truncated = 0, off_by_one = 0;
    auto check = [&](const std::string& placement) {
        if (has_queen_rook_file_pair(placement)) return;  // pinned in the next test
        const Both b = evaluate_both_ways(placement);
        EXPECT_EQ(b.white.eg20, -b.black.eg20) << placement;
        EXPECT_EQ(b.white.pawns, -b.black.pawns) << placement;
        ++checked;
        if (truncated_between_king_steps()) {
            ++twice_truncated;
            off_by_one += b.white.mg20 != -b.black.mg20;
            EXPECT_LE(std::abs(b.white.mg20 + b.black.mg20), 1) << placement;
            EXPECT_LE(std::abs(b.white_score + b.black_score), 1) << placement;
        } else {
            EXPECT_EQ(b.white.mg20, -b.black.mg20) << placement;
            EXPECT_EQ(b.white_score, -b.black_score) << placement;
        }
    };
    for (const char* placement : MIDDLEGAMES) check(placement);
    uint32_t state = 12345;
    for (int i = 0; i < 3000; ++i) check(random_placement(state));
    EXPECT_GT(checked, 1500);
    // The truncation order does show, in a minority of such positions.
    EXPECT_GT(off_by_one, 0);
    EXPECT_LT(off_by_one, twice_truncated);
}

TEST(EvalMirror, QueenAndRookOnOneFileBreakTheMirror) {
    // The doubled-rook walk goes towards rank 8 for both sides and only a rook is a partner.
    // White queen d1 under rook d2: as white the queen finds the rook (+240); as black the rook
    // on its "d7" looks up at the queen, which is no rook. Sum of the two views = 240.
    struct Case {
        const char* placement;
        int sum;  // white view + black view, twentieths, in both mg and eg
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/3R4/3QK3", 240},   // white queen under its rook
        {"4k3/8/8/8/8/8/3Q4/3RK3", -240},  // white rook under its queen: found only as black
        {"3qk3/3r4/8/8/8/8/8/4K3", 240},   // black queen over its rook: found as black
        {"3rk3/3q4/8/8/8/8/8/4K3", -240},  // black rook over its queen: found as white
        {"4k3/8/8/8/8/8/3R4/3RK3", 0},     // two rooks: symmetric
        {"4k3/8/8/8/3R4/8/3N4/3QK3", 0},   // a knight between: no partner either way
        {"3rk3/8/8/8/8/8/8/3QK3", 0},      // different colours
    };
    for (const Case& c : cases) {
        const Both b = evaluate_both_ways(c.placement);
        EXPECT_EQ(b.white.mg20 + b.black.mg20, c.sum) << c.placement;
        EXPECT_EQ(b.white.eg20 + b.black.eg20, c.sum) << c.placement;
    }
}

// Mirrors a placement between the a- and h-sides.
std::string mirror_files(const std::string& placement) {
    std::string out, rank;
    auto flush = [&] {
        std::string expanded_rank;
        for (char c : rank) {
            if (c >= '1' && c <= '8')
                expanded_rank.append(c - '0', '.');
            else
                expanded_rank += c;
        }
        std::string reversed(expanded_rank.rbegin(), expanded_rank.rend());
        int gap = 0;
        for (char c : reversed) {
            if (c == '.') {
                ++gap;
                continue;
            }
            if (gap) out += char('0' + gap);
            gap = 0;
            out += c;
        }
        if (gap) out += char('0' + gap);
        rank.clear();
    };
    for (char c : placement) {
        if (c == '/') {
            flush();
            out += '/';
        } else
            rank += c;
    }
    flush();
    return out;
}

TEST(EvalMirror, ASideAndHSideAreSymmetric) {
    auto check = [](const std::string& placement) {
        const EvalSums a = evaluate_fen(rec, placement.c_str(), 0);
        const EvalSums h = evaluate_fen(rec, mirror_files(placement).c_str(), 0);
        EXPECT_EQ(a.mg20, h.mg20) << placement;
        EXPECT_EQ(a.eg20, h.eg20) << placement;
        EXPECT_EQ(a.pawns, h.pawns) << placement;
    };
    for (const char* placement : MIDDLEGAMES) check(placement);
    uint32_t state = 777;
    for (int i = 0; i < 2000; ++i) check(random_placement(state));
}

}  // namespace

// Whole positions: hand-worked scores, and the colour-mirror property (the same real position
// evaluated with the engine as white and as black gives opposite scores).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "eval/eval.h"
#include "position/board.h"
#include "support/eval_fixture.h"
#include "support/position_fixture.h"

namespace {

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
    b.white = evaluate_fen(placement.c_str(), 0);
    b.white_score = evaluate(0, 0);
    b.black = evaluate_fen(placement.c_str(), 1);
    b.black_score = evaluate(0, 0);
    return b;
}

// 1 if, in the position just evaluated, both kings' middlegame steps ran and at least one had a
// non-zero attack term. Each step truncates its running sum toward zero, the engine king's
// first; truncation toward zero does not commute with adding the other king's integer terms
// when the sign changes, so the two orientations may differ by one twentieth.
bool truncated_between_king_steps() {
    const bool engine_step = opponent_queen_count > 0 && opponent_piece_count > 0;
    const bool opponent_step = engine_queen_count > 0 && engine_piece_count > 0;
    return engine_step && opponent_step && (engine_attackers >= 2 || opponent_attackers >= 2);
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
            if (c >= '1' && c <= '8') expanded_rank.append(c - '0', '.');
            else expanded_rank += c;
        }
        std::string reversed(expanded_rank.rbegin(), expanded_rank.rend());
        int gap = 0;
        for (char c : reversed) {
            if (c == '.') { ++gap; continue; }
            if (gap) out += char('0' + gap);
            gap = 0;
            out += c;
        }
        if (gap) out += char('0' + gap);
        rank.clear();
    };
    for (char c : placement) {
        if (c == '/') { flush(); out += '/'; }
        else rank += c;
    }
    flush();
    return out;
}

TEST(EvalMirror, ASideAndHSideAreSymmetric) {
    auto check = [](const std::string& placement) {
        const EvalSums a = evaluate_fen(placement.c_str(), 0);
        const EvalSums h = evaluate_fen(mirror_files(placement).c_str(), 0);
        EXPECT_EQ(a.mg20, h.mg20) << placement;
        EXPECT_EQ(a.eg20, h.eg20) << placement;
        EXPECT_EQ(a.pawns, h.pawns) << placement;
    };
    for (const char* placement : MIDDLEGAMES) check(placement);
    uint32_t state = 777;
    for (int i = 0; i < 2000; ++i) check(random_placement(state));
}

}  // namespace

// Evaluation terms on small positions. Expected sums are in twentieths (mg20/eg20, without the
// pawn term) and were worked out by hand from the tables; comments show the arithmetic.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "eval/eval.h"
#include "eval/tables.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "support/eval_fixture.h"
#include "support/floor_record.h"
#include "support/position_fixture.h"

namespace {

// Every test here is of the evaluation's floor: its record alone (24 MiB of caches, made once).
Evaluator& rec = floor_record<Evaluator>();

// Places the pieces (internal squares, engine plays white) and evaluates.
EvalSums evaluate_pieces(std::initializer_list<std::pair<int, int>> pieces) {
    clear_position(rec, 0);
    for (auto [sq, code] : pieces) put_piece(rec, sq, code);
    finish_position(rec);
    return evaluate_board(rec);
}

TEST(EvalTables, TropismAndAdjacency) {
    init_square_tables();
    struct Case {
        int a, b, tropism;
    };
    // d = file distance + rank distance: 0 -> 160, 1 -> 80, 2 -> 40, 3 -> -40, ... 9, 10 -> -280.
    for (const Case& c : std::initializer_list<Case>{{55, 55, 160},
                                                     {25, 35, 80},
                                                     {21, 98, -320},
                                                     {21, 32, 40},
                                                     {21, 33, -40},
                                                     {21, 64, -200},
                                                     {21, 74, -240},
                                                     {21, 66, -280},
                                                     {21, 76, -280},
                                                     {21, 86, -320},
                                                     {98, 31, -320}}) {
        EXPECT_EQ(king_tropism[c.a * PAIR_SPAN + c.b], c.tropism) << c.a << "," << c.b;
        EXPECT_EQ(king_tropism[c.b * PAIR_SPAN + c.a], c.tropism) << c.b << "," << c.a;
    }
    std::vector<int> around_e4;
    for (int b = 21; b <= 98; ++b)
        if (king_adjacent[55 * PAIR_SPAN + b]) around_e4.push_back(b);
    EXPECT_EQ(around_e4, (std::vector<int>{44, 45, 46, 54, 56, 64, 65, 66}));
    EXPECT_EQ(king_adjacent[21 * PAIR_SPAN + 30], 1);  // border cells are never asked for
}

TEST(EvalTables, OpponentReadsMirroredSquare) {
    EXPECT_EQ(knight_square_table[0][97], -25);  // engine knight on g8
    EXPECT_EQ(knight_square_table[1][97], -45);  // opponent knight on g8 reads g1
    // Every square table is its own a/h mirror, and the opponent copy is the rank mirror.
    for (const SidedTable* t :
         {&knight_square_table, &bishop_square_table, &rook_square_table, &queen_square_table,
          &king_mg_square_table, &king_eg_square_table, &outpost_table, &pawn_square_table})
        for (int sq = 21; sq <= 98; ++sq) {
            if (sq % 10 == 0 || sq % 10 == 9) continue;
            EXPECT_EQ((*t)[0][sq], (*t)[0][sq - sq % 10 + 9 - sq % 10]) << sq;
            EXPECT_EQ((*t)[1][sq], (*t)[0][mirror_square(sq)]) << sq;
        }
}

TEST(EvalPieces, TrappedRookByUncastledKing) {
    // Rook h1, king g1, opponent king a8. Rook: 20 x -6 + tropism(h1, a8) -320, 7 targets up the
    // file (mg 148, eg 617), trapped -1000, open file +600/+300. Kings: eg 20 x -30 for g1,
    // +1200 for the opponent king on its a1. mg = -692, eg = -523 - 600 + 1200 = 77.
    EvalSums trapped = evaluate_fen(rec, "k7/8/8/8/8/8/8/6KR", 0);
    EXPECT_EQ(trapped.mg20, -692);
    EXPECT_EQ(trapped.eg20, 77);
    // King e1: 9 targets (mg 203, eg 828), no trap; king eg 20 x -10.
    EvalSums free_rook = evaluate_fen(rec, "k7/8/8/8/8/8/8/4K2R", 0);
    EXPECT_EQ(free_rook.mg20, -120 - 320 + 203 + 600);
    EXPECT_EQ(free_rook.eg20, -120 - 320 + 828 + 300 - 200 + 1200);
    // The opponent's rook trapped the same way costs it the same: the engine gains 1000.
    EvalSums mirrored = evaluate_fen(rec, "k7/8/8/8/8/8/8/6KR", 1);
    EXPECT_EQ(mirrored.mg20, 692);
    EXPECT_EQ(mirrored.eg20, -77);
}

TEST(EvalPieces, TrappedBishop) {
    // Bishop a7 with an opponent pawn b6, kings h1 and h8. Bishop: 20 x -8, tropism -240, targets
    // b8 and b6 (mobility 2: 23 / -15), trapped -1200. Kings cancel in eg.
    EvalSums r = evaluate_fen(rec, "7k/B7/1p6/8/8/8/8/7K", 0);
    EXPECT_EQ(r.mg20, -160 - 240 + 23 - 1200);
    EXPECT_EQ(r.eg20, -160 - 240 - 15 - 1200);
    // Opponent pawn b6: isolated on a file without engine pawns (+400), placement +100, passed
    // on its rank 3 (-576): -76. Results (-1577 - 76) / 20 and (-1615 - 76) / 20, truncated.
    EXPECT_EQ(r.pawns, -76);
    EXPECT_EQ(r.mg, -82);
    EXPECT_EQ(r.eg, -84);
}

TEST(EvalPieces, KnightOutpostGuardSquares) {
    // Knight d5, engine king a1, opponent king h8: 20 x 20 + tropism -200, eight safe targets
    // (296 / 210; seven give the same), outpost 10 x 80.
    const EvalSums base = evaluate_pieces({{21, ENGINE_KING}, {98, OPPONENT_KING}, {64, ENGINE_KNIGHT}});
    EXPECT_EQ(base.mg20, 200 + 296 + 800);
    EXPECT_EQ(base.eg20, 200 + 210 + 800);
    struct Case {
        int pawn_sq;
        int change;
    };
    // Guards c6 c7 c8 e6 e7 e8; b6, d6, d7 and c5 do not guard d5.
    for (const Case& c : std::initializer_list<Case>{{73, -800},
                                                     {83, -800},
                                                     {93, -800},
                                                     {75, -800},
                                                     {85, -800},
                                                     {95, -800},
                                                     {72, 0},
                                                     {74, 0},
                                                     {84, 0},
                                                     {63, 0}}) {
        const EvalSums r = evaluate_pieces(
            {{21, ENGINE_KING}, {98, OPPONENT_KING}, {64, ENGINE_KNIGHT}, {c.pawn_sq, OPPONENT_PAWN}});
        EXPECT_EQ(r.mg20 - base.mg20, c.change) << "pawn on " << c.pawn_sq;
        EXPECT_EQ(r.eg20 - base.eg20, c.change) << "pawn on " << c.pawn_sq;
    }
}

TEST(EvalPieces, KingZoneAttackers) {
    struct Case {
        int knight_sq;
        int attackers;
    };
    // f7 checks h8 but touches none of the squares around it; f6 reaches g8 and h7, e6 and f5
    // reach g7, g5 reaches h7; d5 stays away.
    for (const Case& c : std::initializer_list<Case>{{86, 0}, {76, 1}, {75, 1}, {66, 1}, {67, 1}, {64, 0}}) {
        evaluate_pieces({{21, ENGINE_KING}, {98, OPPONENT_KING}, {c.knight_sq, ENGINE_KNIGHT}});
        EXPECT_EQ(rec.engine_attackers, c.attackers) << c.knight_sq;
        EXPECT_EQ(rec.engine_attack_weight, 4.0 * c.attackers) << c.knight_sq;
    }
}

TEST(EvalPieces, PawnGuardedTargetsStillTouchTheKing) {
    // Opponent knight e6 against the engine king on g3: targets c7 g5 g7 c5 d8 f4 f8 d4, of
    // which only f4 touches the king. An engine pawn guarding a target takes it out of the
    // mobility count but not out of the king zone; the knight's own pawns guard nothing.
    struct Case {
        std::vector<std::pair<int, int>> pawns;
        int safe;  // safe targets of the knight
    };
    const Case cases[] = {
        {{}, 8},
        {{{45, ENGINE_PAWN}}, 6},                         // e3 guards d4 and f4
        {{{43, ENGINE_PAWN}, {45, ENGINE_PAWN}}, 6},      // d4 guarded twice counts once
        {{{45, ENGINE_PAWN}, {58, ENGINE_PAWN}}, 5},      // h4 adds g5
        {{{45, OPPONENT_PAWN}, {63, OPPONENT_PAWN}}, 7},  // c5 is no target any more
    };
    for (const Case& c : cases) {
        clear_position(rec, 0);
        put_piece(rec, 47, ENGINE_KING);
        put_piece(rec, 91, OPPONENT_KING);
        put_piece(rec, 75, OPPONENT_KNIGHT);
        for (auto [sq, code] : c.pawns) put_piece(rec, sq, code);
        finish_position(rec);
        const EvalSums r = evaluate_board(rec);
        // Placement 20 x 5 (e6 is the opponent's e3), tropism(e6, g3) -120; king eg squares g3 0,
        // a8 +1200.
        EXPECT_EQ(rec.opponent_attackers, 1) << c.pawns.size() << " pawns, safe " << c.safe;
        EXPECT_EQ(r.mg20, -(100 - 120 + knight_mobility_mg[c.safe]))
            << c.pawns.size() << " pawns, safe " << c.safe;
        EXPECT_EQ(r.eg20, -(100 - 120 + knight_mobility_eg[c.safe]) + 1200)
            << c.pawns.size() << " pawns, safe " << c.safe;
    }
}

TEST(EvalPieces, RookOnSeventhSeesOpenFileOverRankEight) {
    // Rook d7 below an engine pawn d8 (fixture only): 13 targets, one next to the king on h8
    // (mg 234, eg 914), 20 x 3 - 120 placement, open file 600/300, seventh rank 400/800; the
    // pawn on d8 is not a partner rook and is not seen by the file walk.
    const EvalSums r =
        evaluate_pieces({{21, ENGINE_KING}, {98, OPPONENT_KING}, {84, ENGINE_ROOK}, {94, ENGINE_PAWN}});
    EXPECT_EQ(r.mg20, -60 + 234 + 600 + 400);
    EXPECT_EQ(r.eg20, -60 + 914 + 300 + 800);
    EXPECT_EQ(rec.engine_attackers, 1);
}

TEST(EvalPieces, DoubledRooksOnlyTheLowerEarns) {
    // Rooks d1 and d2, king a3, opponent king h8. d1: 60 - 320, 7 targets (148 / 617), doubled
    // +240, open +600/+300. d2: 60 - 280, 13 targets (234 / 914), open. King a3 eg -400, opponent
    // king +1200.
    const EvalSums r =
        evaluate_pieces({{41, ENGINE_KING}, {98, OPPONENT_KING}, {24, ENGINE_ROOK}, {34, ENGINE_ROOK}});
    EXPECT_EQ(r.mg20, (-260 + 148 + 240 + 600) + (-220 + 234 + 600));
    EXPECT_EQ(r.eg20, (-260 + 617 + 240 + 300) + (-220 + 914 + 300) - 400 + 1200);
}

TEST(EvalPieces, StaleAndRepeatedListEntriesAddNothing) {
    const EvalSums base = evaluate_pieces({{25, ENGINE_KING},
                                           {95, OPPONENT_KING},
                                           {44, ENGINE_KNIGHT},
                                           {36, ENGINE_PAWN},
                                           {66, OPPONENT_BISHOP},
                                           {83, OPPONENT_PAWN}});
    // Lists may name a square twice, an empty square, or a square the other side now holds.
    auto extend = [](int*& end, std::initializer_list<int> squares) {
        for (int sq : squares) *end++ = sq;
        *end = -1;
    };
    extend(rec.engine_pieces_end, {44, 66, 54, 44});
    extend(rec.opponent_pieces_end, {66, 44, 54, 66});
    const EvalSums again = evaluate_board(rec);
    EXPECT_EQ(again.mg20, base.mg20);
    EXPECT_EQ(again.eg20, base.eg20);
    EXPECT_EQ(rec.engine_piece_count, 1);
    EXPECT_EQ(rec.opponent_piece_count, 1);
    EXPECT_EQ(rec.opponent_bishops, 1);
}

TEST(EvalPieces, BishopPairOnlyForExactlyTwo) {
    // Bishops b2, b7 and a5 whose rays do not meet: each one's terms are independent of the
    // others, so the totals differ from the sums of the singles only by the pair bonus 7 x 100.
    const std::pair<int, int> kings[] = {{28, ENGINE_KING}, {98, OPPONENT_KING}};
    auto with = [&](std::initializer_list<int> bishops) {
        clear_position(rec, 0);
        for (auto [sq, code] : kings) put_piece(rec, sq, code);
        for (int sq : bishops) put_piece(rec, sq, ENGINE_BISHOP);
        finish_position(rec);
        return evaluate_board(rec);
    };
    const EvalSums none = with({}), b1 = with({32}), b2 = with({82}), b3 = with({61});
    const EvalSums pair = with({32, 82}), three = with({32, 82, 61});
    EXPECT_EQ(pair.mg20 - b1.mg20, b2.mg20 - none.mg20 + 700);
    EXPECT_EQ(pair.eg20 - b1.eg20, b2.eg20 - none.eg20 + 700);
    EXPECT_EQ(three.mg20 - pair.mg20, b3.mg20 - none.mg20 - 700);
    EXPECT_EQ(three.eg20 - pair.eg20, b3.eg20 - none.eg20 - 700);
}

TEST(EvalPieces, BlockedCentrePawn) {
    // Only the middlegame sum changes, by 640 for the side whose d2/e2 pawn is blocked by its own
    // piece (the king included); a pawn in front blocks nothing. The pieces are placed so that the
    // pawn neither blocks their moves nor covers their targets.
    struct Case {
        std::initializer_list<std::pair<int, int>> with, without;
        int mg_change;
    };
    const std::pair<int, int> kings[] = {{21, ENGINE_KING}, {91, OPPONENT_KING}};
    auto eval_with = [&](std::initializer_list<std::pair<int, int>> pieces) {
        clear_position(rec, 0);
        for (auto [sq, code] : kings) put_piece(rec, sq, code);
        for (auto [sq, code] : pieces) put_piece(rec, sq, code);
        finish_position(rec);
        return evaluate_board(rec);
    };
    const Case cases[] = {
        {{{34, ENGINE_PAWN}, {44, ENGINE_KNIGHT}}, {{44, ENGINE_KNIGHT}}, -640},
        {{{35, ENGINE_PAWN}, {45, ENGINE_BISHOP}}, {{45, ENGINE_BISHOP}}, -640},
        {{{34, ENGINE_PAWN}, {44, ENGINE_PAWN}}, {}, 0},
        {{{84, OPPONENT_PAWN}, {74, OPPONENT_KNIGHT}}, {{74, OPPONENT_KNIGHT}}, 640},
        {{{85, OPPONENT_PAWN}, {75, OPPONENT_BISHOP}}, {{75, OPPONENT_BISHOP}}, 640},
        {{{34, ENGINE_PAWN}, {44, OPPONENT_KNIGHT}}, {{44, OPPONENT_KNIGHT}}, 0},
    };
    for (const Case& c : cases) {
        const EvalSums a = eval_with(c.with), b = eval_with(c.without);
        EXPECT_EQ(a.mg20 - b.mg20, c.mg_change) << &c - cases;
        EXPECT_EQ(a.eg20 - b.eg20, 0) << &c - cases;
    }
    // The king as the blocker: king d3 over a pawn d2.
    clear_position(rec, 0);
    put_piece(rec, 44, ENGINE_KING);
    put_piece(rec, 91, OPPONENT_KING);
    finish_position(rec);
    const EvalSums bare = evaluate_board(rec);
    put_piece(rec, 34, ENGINE_PAWN);
    finish_position(rec);
    EXPECT_EQ(evaluate_board(rec).mg20 - bare.mg20, -640);
}

TEST(EvalKing, ShelterOfKingOnG1AndH1) {
    // Opponent queen c8, knight b8, king h8; no engine piece attacks. Opponent knight: -(20 x -45
    // - 320), 3 safe targets (0 / -22). Opponent queen: -(20 x -5 + 2 x -320), 17 of 18 targets
    // safe (h3 is covered by the g2 pawn: 639 / 1134), open file (150 / 75).
    const int opponent_mg = 1220 + 740 - 639 - 150;
    const int opponent_eg = 1220 + 22 + 740 - 1134 - 75;
    // King g1 behind f2 g2 h2: 20 x 50, every shelter value 0, no attack.
    const EvalSums g1 = evaluate_fen(rec, "1nq4k/8/8/8/8/8/5PPP/6K1", 0);
    EXPECT_EQ(g1.mg20, opponent_mg + 1000);
    EXPECT_EQ(g1.eg20, opponent_eg - 600 + 1200);
    // Pawns f2 g2 h2: 0 + 100 - 300 placement, three passed pawns on rank 2.
    EXPECT_EQ(g1.pawns, 368);
    EXPECT_EQ(g1.mg, (opponent_mg + 1000 + 368) / 20);
    EXPECT_EQ(g1.eg, (opponent_eg - 600 + 1200 + 368) / 20);
    EXPECT_EQ(rec.evaluate(0, 0), (4 * 126 + 6 * 87) / 10);  // phase 6 - 1 / 2 = 6
    // King h1 behind g2 h2: 20 x 40; only the g- and h-files are looked at (no file beyond h).
    const EvalSums h1 = evaluate_fen(rec, "1nq4k/8/8/8/8/8/6PP/7K", 0);
    EXPECT_EQ(h1.mg20, opponent_mg + 800);
    EXPECT_EQ(h1.eg20, opponent_eg - 1200 + 1200);
    // Without pawns every file counts as empty: -1440 - 720 on g1; the king term is otherwise
    // unchanged, and the queen's h3 target is safe again.
    const EvalSums bare = evaluate_fen(rec, "1nq4k/8/8/8/8/8/8/6K1", 0);
    EXPECT_EQ(bare.mg20, opponent_mg - (659 - 639) + 1000 - 1440 - 720 - 720);
}

TEST(EvalKing, AttackOnShelteredKing) {
    // Engine knight g5 and queen b3 both reach f7 beside the opponent king g8 (f7 g7 h7 intact):
    // 32 x (4.0 + 2.0) x 6.25 = 1200. Knight: 20 x 5 - 40, 5 safe targets of 6 (195 / 132),
    // no outpost (f7 and h7 guard g5). Queen: 2 x -280, 21 safe of 22 targets (714 / 1255), open
    // file (150 / 75). Opponent king: -20 x 50 in mg, full shelter; kings in eg: -1200 + 600.
    const EvalSums r = evaluate_fen(rec, "6k1/5ppp/8/6N1/8/1Q6/8/K7", 0);
    EXPECT_EQ(rec.engine_attackers, 2);
    EXPECT_EQ(rec.engine_attack_weight, 6.0);
    EXPECT_EQ(r.mg20, (60 + 195) + (-560 + 714 + 150) - 1000 + 1200);
    EXPECT_EQ(r.eg20, (60 + 132) + (-560 + 1255 + 75) - 1200 + 600);
    EXPECT_EQ(r.pawns, -368);
    EXPECT_EQ(r.mg, 19);  // 391 / 20
    EXPECT_EQ(r.eg, 0);   // -6 / 20
    EXPECT_EQ(rec.evaluate(0, 0), 7);
}

TEST(EvalPieces, LeavesPositionMoveStackAndMarksAlone) {
    set_position(rec, "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R", 0);
    int board_before[BOARD_CELLS];
    for (int i = 0; i < BOARD_CELLS; ++i) board_before[i] = rec.board[i];
    int engine_list_before[20], opponent_list_before[32];
    for (int i = 0; i < 20; ++i) engine_list_before[i] = rec.engine_pieces[i];
    for (int i = 0; i < 32; ++i) opponent_list_before[i] = rec.opponent_pieces[i];
    for (int i = 0; i < MOVE_STACK_SLOTS; ++i) rec.move_from[i] = rec.move_to[i] = rec.move_score[i] = i;
    rec.engine_list_end = 300;
    rec.opponent_list_end = 400;
    rec.engine_captures_king = rec.opponent_captures_king = 1;

    evaluate_board(rec);

    for (int i = 0; i < BOARD_CELLS; ++i) ASSERT_EQ(rec.board[i], board_before[i]) << i;
    for (int i = 0; i < BOARD_CELLS; ++i) ASSERT_FALSE(rec.is_expanded(i)) << i;
    for (int i = 0; i < 20; ++i) ASSERT_EQ(rec.engine_pieces[i], engine_list_before[i]);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(rec.opponent_pieces[i], opponent_list_before[i]);
    for (int i = 0; i < MOVE_STACK_SLOTS; ++i)
        ASSERT_TRUE(rec.move_from[i] == i && rec.move_to[i] == i && rec.move_score[i] == i) << i;
    EXPECT_EQ(rec.engine_list_end, 300);
    EXPECT_EQ(rec.opponent_list_end, 400);
    EXPECT_EQ(rec.engine_captures_king, 0);
    EXPECT_EQ(rec.opponent_captures_king, 0);
    EXPECT_EQ(rec.engine_king_sq, 25);
    EXPECT_EQ(rec.opponent_king_sq, 97);
}

}  // namespace

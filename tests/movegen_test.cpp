// Move generation: list order and scores, pawn rules, pass bookkeeping, king captures, move checks,
// the capture table and the learned quiet-move tables.
#include "movegen/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>
#include <vector>

#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "position/make.h"
#include "search/search_thread.h"
#include "support/floor_record.h"
#include "support/movegen_setup.h"
#include "support/position_fixture.h"

namespace {

// Every test here is of the move generator's floor: its record alone.
MoveGen& rec = floor_record<MoveGen>();

// Only the piece-placement field of a FEN string. The colour the engine plays is passed separately
// to set_position.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// The tests seed history entries only in rows keyed by a previous move to square 0, 48 or 73;
// zeroing those rows (and the small piece-square tables) instead of all 128 MiB keeps each test
// process light.
void clear_seeded_tables() {
    // The outer two indices are the previous move's piece code and target square, and each row
    // inside is indexed by the moving piece and then its target. A test that seeds history under
    // another previous square must add that square here, or its entries survive into later tests
    // in the same process.
    for (int piece = 0; piece < 32; ++piece) {
        for (int to : {0, 48, 73}) {
            for (auto& row : rec.ordering->engine_history[piece][to])
                std::fill(std::begin(row), std::end(row), 0);
            for (auto& row : rec.ordering->opponent_history[piece][to])
                std::fill(std::begin(row), std::end(row), 0);
        }
    }
    for (auto& row : rec.ordering->engine_piece_square_order) std::fill(std::begin(row), std::end(row), 0);
    for (auto& row : rec.ordering->opponent_piece_square_order) std::fill(std::begin(row), std::end(row), 0);
}

class Movegen : public ::testing::Test {
   protected:
    // GoogleTest runs this once before the first test of the suite, so the tables it sets up are
    // shared and tests must treat them as read-only.
    static void SetUpTestSuite() { movegen_init_tables(); }
    void SetUp() override {
        // The record is one global shared by all tests here, so anything a test changes stays
        // changed unless it is reset at this point.
        clear_seeded_tables();
        // A zero piece and zero target mean that no move was recorded at that ply, which selects
        // history row [0][0].
        for (int p = 0; p < 128; ++p) rec.moved_to[p] = rec.moved_piece[p] = 0;
        // Ply 1 puts the move list in slots 128 to 255, which is where the literal 128 in many
        // expectations comes from.
        rec.ply = 1;
        // A depth above the ply keeps the single-move checks in full mode; a depth equal to the
        // ply would switch them to capture mode.
        rec.iteration_depth = 10;
    }
};

// Places (square, code) pieces on an empty board with the engine white and rebuilds lists and keys.
void place(const std::vector<std::pair<int, int>>& pieces) {
    clear_position(rec, 0);
    for (const auto& [sq, code] : pieces) put_piece(rec, sq, code);
    // This must come after the last put_piece, because the lists and keys are derived from the
    // finished board.
    finish_position(rec);
}

// Runs one whole-side pass at the current ply and returns its list.
std::vector<SlotMove> pass(Side side, bool captures) {
    if (side == Side::Engine) {
        if (captures)
            rec.generate_engine_captures();
        else
            rec.generate_moves<Side::Engine>();  // the named entry also polls input, not wanted here
        // The end counter names the last filled slot, not the one after it, so an empty pass ends
        // at ply * 128 - 1 and gives an empty vector.
        return slots(rec, rec.ply * PLY_BLOCK, rec.engine_list_end);
    }
    if (captures)
        rec.generate_opponent_captures();
    else
        rec.generate_opponent_moves();
    return slots(rec, rec.ply * PLY_BLOCK, rec.opponent_list_end);
}

// Keeps the generated order, so callers can compare the exact sequence of one piece's moves and
// ignore what the other pieces add.
std::vector<SlotMove> moves_from(const std::vector<SlotMove>& list, int from) {
    std::vector<SlotMove> out;
    for (const SlotMove& m : list)
        if (m.from == from) out.push_back(m);
    return out;
}

// Checks the exact order of all 20 opening moves. Engine pawns come from square 38 down to 31 and
// opponent pawns from 81 up to 88, each with its single step before its double step, and the
// knights follow.
TEST_F(Movegen, InitialPositionOrderAndScoresForBothSidesAndColours) {
    // Seeded learned entries show which tables a quiet move reads; the row keyed by another
    // previous move must not be used (the root's previous move is "none", row [0][0]).
    rec.ordering->engine_piece_square_order[ENGINE_PAWN][58] = 5;
    rec.ordering->engine_history[0][0][ENGINE_KNIGHT][46] = 7;
    // A decoy: no move is recorded before ply 1, so the knight move to 43 must still score 0 and
    // not 1000.
    rec.ordering->engine_history[ENGINE_PAWN][48][ENGINE_KNIGHT][43] = 1000;
    rec.ordering->opponent_piece_square_order[OPPONENT_PAWN][71] = -3;
    rec.ordering->opponent_history[0][0][OPPONENT_KNIGHT][76] = 11;

    std::vector<SlotMove> engine_expected;
    for (int sq = 38; sq >= 31; --sq)
        engine_expected.insert(engine_expected.end(), {{sq, sq + 10, 0}, {sq, sq + 20, sq == 38 ? 5 : 0}});
    // Only the move to 46 carries a learned score, the 7 seeded in row [0][0].
    engine_expected.insert(engine_expected.end(), {{27, 46, 7}, {27, 48, 0}, {22, 41, 0}, {22, 43, 0}});

    std::vector<SlotMove> opponent_expected;
    for (int sq = 81; sq <= 88; ++sq)
        opponent_expected.insert(opponent_expected.end(),
                                 {{sq, sq - 10, sq == 81 ? -3 : 0}, {sq, sq - 20, 0}});
    opponent_expected.insert(opponent_expected.end(), {{92, 73, 0}, {92, 71, 0}, {97, 78, 0}, {97, 76, 11}});

    // The same lists hold for both colours because the engine always sits on the low-numbered
    // side. Swapping colours exchanges the king and queen squares, and neither piece has a move at
    // the start.
    for (int colour : {0, 1}) {
        SCOPED_TRACE(colour);
        set_position(rec, START, colour);
        // Both flags start at 1, so the zeros expected below prove that a pass clears its own
        // flag.
        rec.engine_captures_king = rec.opponent_captures_king = 1;

        EXPECT_EQ(pass(Side::Engine, false), engine_expected);
        // Twenty moves fill slots 128 to 147, and the stop mark goes into slot 148, the first one
        // after them.
        EXPECT_EQ(rec.engine_list_end, 128 + 19);
        EXPECT_EQ(rec.move_score[128 + 20], STOP_MARK);
        EXPECT_EQ(rec.engine_captures_king, 0);

        EXPECT_EQ(pass(Side::Opponent, false), opponent_expected);
        EXPECT_EQ(rec.opponent_list_end, 128 + 19);
        EXPECT_EQ(rec.move_score[128 + 20], STOP_MARK);
        EXPECT_EQ(rec.opponent_captures_king, 0);

        // No square may still count as expanded once a pass is over, or the next pass would skip
        // the piece standing there.
        for (int sq = 0; sq < BOARD_CELLS; ++sq) ASSERT_FALSE(rec.is_expanded(sq)) << sq;
    }
}

TEST_F(Movegen, QuietScoreIsKeyedByThePreviousPlysMove) {
    set_position(rec, START, 0);
    rec.ordering->engine_history[0][0][ENGINE_KNIGHT][46] = 7;
    rec.ordering->engine_history[OPPONENT_KNIGHT][73][ENGINE_KNIGHT][46] = 40;
    rec.ordering->engine_piece_square_order[ENGINE_KNIGHT][46] = 2;
    rec.ordering->opponent_history[0][0][OPPONENT_KNIGHT][76] = 11;

    // At ply 2 the previous move is the one stored at index 1, so the history row becomes
    // [OPPONENT_KNIGHT][73].
    rec.ply = 2;
    rec.moved_piece[1] = OPPONENT_KNIGHT;
    rec.moved_to[1] = 73;
    // The score is the sum of the matching history entry and the piece-square entry, 40 + 2 = 42.
    // The 7 in row [0][0] must not be added. Index 0 works because this knight's move to 46 is
    // generated before its move to 48.
    EXPECT_EQ(moves_from(pass(Side::Engine, false), 27)[0], (SlotMove{27, 46, 42}));

    // The game-level list is generated at ply 0, before any recorded move: row [0][0].
    rec.ply = 0;
    const std::vector<SlotMove> list = pass(Side::Opponent, false);
    // At ply 0 the block starts at slot 0, so twenty moves end at slot 19.
    EXPECT_EQ(rec.opponent_list_end, 19);
    EXPECT_EQ(list.back(), (SlotMove{97, 76, 11}));
}

// One pawn situation. The expected list holds the moves of the piece on the from square alone, in
// exact order and with exact scores; moves of the kings and other pieces are filtered out.
struct PawnCase {
    const char* name;
    std::vector<std::pair<int, int>> pieces;  // besides the kings on 21 (engine) and 98 (opponent)
    Side side;
    bool captures;
    int from;
    std::vector<SlotMove> expected;
};

TEST_F(Movegen, PawnRules) {
    // Learned entries on the promotion squares show that a promotion push ignores them.
    rec.ordering->engine_piece_square_order[ENGINE_PAWN][94] = 123;
    // The promotion pushes 84 to 94 and 34 to 24 must keep their fixed 26900. Adding the learned
    // entries would give 27023 and 26977.
    rec.ordering->opponent_piece_square_order[OPPONENT_PAWN][24] = 77;
    const int P = ENGINE_PAWN, p = OPPONENT_PAWN;
    // The double-step rule differs by side. An engine pawn on 35 may not go to 55 while an
    // opponent pawn stands on 54 or 56, but an opponent pawn on 85 may go to 65 past an engine
    // pawn on 64. Captures precede pushes, and capture mode keeps captures and promotion pushes
    // while dropping other pushes.
    const std::vector<PawnCase> cases = {
        {"no double step beside an opponent pawn (right)",
         {{35, P}, {56, p}},
         Side::Engine,
         false,
         35,
         {{35, 45, 0}}},
        {"no double step beside an opponent pawn (left)",
         {{35, P}, {54, p}},
         Side::Engine,
         false,
         35,
         {{35, 45, 0}}},
        {"a knight beside the target does not stop it",
         {{35, P}, {56, OPPONENT_KNIGHT}},
         Side::Engine,
         false,
         35,
         {{35, 45, 0}, {35, 55, 0}}},
        {"blocked double step", {{35, P}, {55, OPPONENT_KNIGHT}}, Side::Engine, false, 35, {{35, 45, 0}}},
        {"blocked pawn", {{35, P}, {45, p}}, Side::Engine, false, 35, {}},
        {"captures right then left, by mvv_lva",
         {{35, P}, {46, OPPONENT_QUEEN}, {44, OPPONENT_ROOK}},
         Side::Engine,
         false,
         35,
         {{35, 46, 47800}, {35, 44, 46600}, {35, 45, 0}, {35, 55, 0}}},
        {"capture mode drops pushes",
         {{35, P}, {46, OPPONENT_QUEEN}, {44, OPPONENT_ROOK}},
         Side::Engine,
         true,
         35,
         {{35, 46, 47800}, {35, 44, 46600}}},
        {"promotion push", {{84, P}}, Side::Engine, false, 84, {{84, 94, 26900}}},
        {"promotion push with a capture",
         {{84, P}, {95, OPPONENT_ROOK}},
         Side::Engine,
         false,
         84,
         {{84, 95, 46600}, {84, 94, 26900}}},
        {"capture mode keeps the promotion push",
         {{84, P}, {95, OPPONENT_ROOK}},
         Side::Engine,
         true,
         84,
         {{84, 95, 46600}, {84, 94, 26900}}},
        {"capture mode, no push below the seventh rank", {{74, P}}, Side::Engine, true, 74, {}},
        {"opponent double step beside an engine pawn",
         {{85, p}, {64, P}},
         Side::Opponent,
         false,
         85,
         {{85, 75, 0}, {85, 65, 0}}},
        {"opponent captures s-9 then s-11",
         {{84, p}, {75, ENGINE_BISHOP}, {73, ENGINE_QUEEN}},
         Side::Opponent,
         false,
         84,
         {{84, 75, 45400}, {84, 73, 47800}, {84, 74, 0}, {84, 64, 0}}},
        {"opponent promotion push", {{34, p}}, Side::Opponent, false, 34, {{34, 24, 26900}}},
        {"opponent promotion push in capture mode",
         {{34, p}, {23, ENGINE_ROOK}},
         Side::Opponent,
         true,
         34,
         {{34, 23, 46600}, {34, 24, 26900}}},
        {"opponent capture mode, no push above the second rank", {{44, p}}, Side::Opponent, true, 44, {}},
    };
    for (const PawnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty board, so pieces of the previous case cannot block or be
        // captured.
        clear_position(rec, 0);
        put_piece(rec, 21, ENGINE_KING);
        put_piece(rec, 98, OPPONENT_KING);
        for (const auto& [sq, code] : c.pieces) put_piece(rec, sq, code);
        finish_position(rec);
        EXPECT_EQ(moves_from(pass(c.side, c.captures), c.from), c.expected);
    }
}

TEST_F(Movegen, EmptyPassLeavesCounterBelowItsBlockWithTheStopMark) {
    // Two pawns blocking each other: nothing to generate for either side in either mode.
    place({{45, ENGINE_PAWN}, {55, OPPONENT_PAWN}});
    // For ply 62 the block starts at slot 7936, so an empty pass must leave the counter at 7935
    // and the stop mark in slot 7936.
    for (int p : {1, 7, 62}) {
        for (Side side : {Side::Engine, Side::Opponent}) {
            for (bool captures : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "ply " << p << " side " << static_cast<int>(side)
                                                  << " captures " << captures);
                rec.ply = p;
                // The counters, the flags and the first score slot get wrong values beforehand, so
                // the checks pass only if the empty pass writes all of them itself.
                rec.engine_list_end = rec.opponent_list_end = 5;
                rec.engine_captures_king = rec.opponent_captures_king = 1;
                rec.move_score[p * 128] = 0;
                EXPECT_TRUE(pass(side, captures).empty());
                EXPECT_EQ(side == Side::Engine ? rec.engine_list_end : rec.opponent_list_end, p * 128 - 1);
                EXPECT_EQ(rec.move_score[p * 128], STOP_MARK);
                EXPECT_EQ(side == Side::Engine ? rec.engine_captures_king : rec.opponent_captures_king, 0);
            }
        }
    }
}

// A block has 128 slots and the last is reserved for the stop mark, so at most 127 moves are
// stored. Further moves are dropped without spilling into the next ply's block, yet the
// king-capture flag must still take them into account.
TEST_F(Movegen, FullBlockKeepsItsStopMarkAndNeighboursAndStillSeesTheKingCapture) {
    // 14 queens have 162 moves; the king, last in the list, is the only piece that can take the
    // opponent king (shielded from the queens by its pawns), and its moves fall beyond the 127th.
    clear_position(rec, 0);
    put_piece(rec, 21, ENGINE_KING);
    put_piece(rec, 22, OPPONENT_KING);
    for (int sq : {23, 31, 32, 33}) put_piece(rec, sq, OPPONENT_PAWN);
    for (int sq : {44, 47, 55, 58, 62, 66, 73, 77, 81, 84, 88, 92, 95, 98}) put_piece(rec, sq, ENGINE_QUEEN);
    finish_position(rec);

    rec.ply = 5;
    // Fills the blocks of plies 4, 5 and 6 with a marker value, so a write outside the ply 5 block
    // shows up in the two loops below.
    for (int slot = 4 * 128; slot < 7 * 128; ++slot)
        rec.move_from[slot] = rec.move_to[slot] = rec.move_score[slot] = -7;
    const std::vector<SlotMove> list = pass(Side::Engine, false);

    EXPECT_EQ(list.size(), 127u);
    // The last stored move is in slot 766 and the stop mark in slot 767; slot 768 already belongs
    // to ply 6.
    EXPECT_EQ(rec.engine_list_end, 5 * 128 + 126);
    EXPECT_EQ(rec.move_score[5 * 128 + 127], STOP_MARK);
    for (int slot = 4 * 128; slot < 5 * 128; ++slot) ASSERT_EQ(rec.move_score[slot], -7) << slot;
    for (int slot = 6 * 128; slot < 7 * 128; ++slot) ASSERT_EQ(rec.move_score[slot], -7) << slot;
    // None of the king's moves reached the list, so the flag checked next cannot have been derived
    // from the stored moves.
    EXPECT_TRUE(moves_from(list, 21).empty());
    EXPECT_EQ(rec.engine_captures_king, 1);
}

// The first entry of pieces must be the piece whose king capture is being tested, because the test
// later reads its square as the from square. The expected value is the flag after the pass, 1 when
// the enemy king can be taken.
struct KingCase {
    const char* name;
    std::vector<std::pair<int, int>> pieces;
    Side side;
    int expected;
};

// The pawn cases turn on geometry. An opponent pawn on 34 attacks 25 by a step of -9, while one on
// 35 attacks 24 and 26 and is merely blocked by the king on 25.
TEST_F(Movegen, KingCaptureFlagAfterEitherPass) {
    const std::vector<KingCase> cases = {
        {"engine rook on an open file",
         {{21, ENGINE_ROOK}, {25, ENGINE_KING}, {91, OPPONENT_KING}},
         Side::Engine,
         1},
        {"engine rook blocked by its pawn",
         {{21, ENGINE_ROOK}, {41, ENGINE_PAWN}, {25, ENGINE_KING}, {91, OPPONENT_KING}},
         Side::Engine,
         0},
        {"engine pawn", {{84, ENGINE_PAWN}, {25, ENGINE_KING}, {95, OPPONENT_KING}}, Side::Engine, 1},
        {"opponent knight",
         {{44, OPPONENT_KNIGHT}, {25, ENGINE_KING}, {95, OPPONENT_KING}},
         Side::Opponent,
         1},
        {"opponent pawn beside",
         {{34, OPPONENT_PAWN}, {25, ENGINE_KING}, {95, OPPONENT_KING}},
         Side::Opponent,
         1},
        {"opponent pawn in front",
         {{35, OPPONENT_PAWN}, {25, ENGINE_KING}, {95, OPPONENT_KING}},
         Side::Opponent,
         0},
    };
    for (const KingCase& c : cases) {
        for (bool captures : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (captures ? ", capture mode" : ", full"));
            place(c.pieces);
            // Starts the flags at the opposite of the expected value, so a pass that leaves its
            // flag alone fails in either direction.
            rec.engine_captures_king = rec.opponent_captures_king = 1 - c.expected;
            const std::vector<SlotMove> list = pass(c.side, captures);
            const int king = c.side == Side::Engine ? rec.opponent_king_sq : rec.engine_king_sq;
            EXPECT_EQ(c.side == Side::Engine ? rec.engine_captures_king : rec.opponent_captures_king,
                      c.expected);
            bool listed = false;
            for (const SlotMove& m : list) listed |= m.to == king;
            // The flag and the list must agree: a move onto the enemy king's square is listed
            // exactly when the flag is raised.
            EXPECT_EQ(listed, c.expected == 1);
        }
        // Checking the king capture itself accepts it but never raises the flag.
        if (c.expected == 1) {
            const int from = c.pieces[0].first;
            // One above the ply selects full mode for the check. The flag is still 1 from the last
            // pass, so the 0 expected below shows that the check resets it.
            rec.iteration_depth = rec.ply + 1;
            if (c.side == Side::Engine) {
                EXPECT_EQ(rec.check_engine_move(from, rec.opponent_king_sq), 1);
                EXPECT_EQ(rec.engine_captures_king, 0);
            } else {
                EXPECT_EQ(rec.check_opponent_move(from, rec.engine_king_sq), 1);
                EXPECT_EQ(rec.opponent_captures_king, 0);
            }
        }
    }
}

struct CheckCase {
    Side side;
    int from;
    int to;
    bool captures;
    int expected;
};

// A check answers for one from and to pair whether the side's generator would produce that move in
// the current mode. It must refuse quiet moves in capture mode, blocked lines, empty squares and
// pieces of the other side.
TEST_F(Movegen, CheckMoveAcceptsExactlyTheGeneratedMoves) {
    // 1.e4 e5 2.d4 Nc6 3.Nf3 with the engine white: d4 = 54, e5 = 65, f3 = 46, c6 = 73.
    set_position(rec, "r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R", 0);
    // Some rows traced: the queen on 24 reaches 44 because the d-pawn has left 34, but not 68
    // because its own knight stands on 46. The pawn push 54 to 64 is accepted in full mode and
    // refused in capture mode, while the capture 54 to 65 is accepted in both.
    const std::vector<CheckCase> cases = {
        {Side::Engine, 54, 65, false, 1},   {Side::Engine, 54, 65, true, 1},
        {Side::Engine, 54, 64, false, 1},   {Side::Engine, 54, 64, true, 0},
        {Side::Engine, 46, 65, true, 1},    {Side::Engine, 46, 67, true, 0},
        {Side::Engine, 46, 67, false, 1},   {Side::Engine, 24, 44, false, 1},  // queen, rook half
        {Side::Engine, 24, 35, false, 1},   {Side::Engine, 24, 68, false, 0},  // bishop half, blocked
        {Side::Engine, 31, 51, false, 1},   {Side::Engine, 31, 61, false, 0},
        {Side::Engine, 21, 31, false, 0},   {Side::Engine, 129, 129, false, 0},  // own piece; castle code
        {Side::Engine, 131, 131, false, 0}, {Side::Engine, 45, 55, false, 0},    // empty from
        {Side::Engine, 73, 54, false, 0},   {Side::Opponent, 73, 54, true, 1},   // opponent's piece
        {Side::Opponent, 65, 54, true, 1},  {Side::Opponent, 65, 55, false, 0},
        {Side::Opponent, 88, 68, false, 1}, {Side::Opponent, 88, 68, true, 0},
        {Side::Opponent, 97, 76, false, 1}, {Side::Opponent, 54, 65, false, 0},  // engine's piece
        {Side::Opponent, 1, 1, false, 0},   {Side::Opponent, 3, 3, false, 0},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "side " << static_cast<int>(c.side) << " " << c.from << "->"
                                          << c.to << (c.captures ? " capture mode" : " full"));
        // The mode is not an argument; the check takes it from the distance between depth and ply.
        // Equal values mean capture mode, and one more means full mode.
        rec.iteration_depth = c.captures ? rec.ply : rec.ply + 1;
        rec.engine_captures_king = rec.opponent_captures_king = 1;
        const int got = c.side == Side::Engine ? rec.check_engine_move(c.from, c.to)
                                               : rec.check_opponent_move(c.from, c.to);
        EXPECT_EQ(got, c.expected);
        // The flag is examined only after an accepted move; this test sets no expectation for it
        // after a refusal.
        if (got == 1) {
            EXPECT_EQ(c.side == Side::Engine ? rec.engine_captures_king : rec.opponent_captures_king, 0);
        }
    }
}

// Marks expire by numbering the passes; when the numbers run out, old marks must not survive
// into the passes after the wrap.
TEST_F(Movegen, PassesAfterTheMarkNumbersRunOutStillExpandEverySquare) {
    place({{46, ENGINE_KNIGHT}, {25, ENGINE_KING}, {95, OPPONENT_KING}, {85, OPPONENT_PAWN}});
    const std::vector<SlotMove> clean = pass(Side::Engine, false);
    // Starts the counter just below the int limit, so the four passes below cross it.
    rec.expansion_pass = INT_MAX - 2;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pass(Side::Engine, false), clean);
        for (int sq = 0; sq < BOARD_CELLS; ++sq) ASSERT_FALSE(rec.is_expanded(sq)) << sq;
    }
    // The counter must have restarted at a small positive number and not have overflowed to a
    // negative one.
    EXPECT_GT(rec.expansion_pass, 0);
    EXPECT_LT(rec.expansion_pass, 10);
}

TEST_F(Movegen, DuplicateAndStaleListEntriesAreExpandedOnce) {
    place({{46, ENGINE_KNIGHT}, {25, ENGINE_KING}, {95, OPPONENT_KING}, {85, OPPONENT_PAWN}});
    const std::vector<SlotMove> clean = pass(Side::Engine, false);

    // The knight's square listed twice, and a stale entry whose cell holds an opponent pawn.
    const int list[] = {46, 85, 46, 25, -1};
    // The list ends with -1, and the end pointer refers to that terminator, one past the last real
    // entry. The two must be set together to describe the same list.
    for (int i = 0; i < 5; ++i) rec.engine_pieces[i] = list[i];
    rec.engine_pieces_end = &rec.engine_pieces[4];
    // The second 46 is skipped because the square was already expanded in this pass, and 85
    // because its cell holds no engine piece, so order and scores match the clean list.
    EXPECT_EQ(pass(Side::Engine, false), clean);
    for (int sq = 0; sq < BOARD_CELLS; ++sq) ASSERT_FALSE(rec.is_expanded(sq)) << sq;

    // A single-piece check leaves its counter on the next free slot and writes no stop mark.
    const int knight_moves = static_cast<int>(moves_from(clean, 46).size());
    rec.move_score[128 + knight_moves] = 12345;
    EXPECT_EQ(rec.check_engine_move(46, 65), 1);
    // This differs from a whole-side pass, where the counter names the last filled slot. Code that
    // reads the list after a check must not treat the counter as inclusive.
    EXPECT_EQ(rec.engine_list_end, 128 + knight_moves);
    EXPECT_EQ(rec.move_score[128 + knight_moves], 12345);
    // The step 85 to 75 is open to the opponent's pawn, but the engine's check refuses it because
    // the piece is not the engine's.
    EXPECT_EQ(rec.check_engine_move(85, 75), 0);
}

// The table is indexed by attacker * 32 + victim. For the same victim a cheaper attacker scores
// higher: a pawn taking a queen gives 47800, a queen taking a queen 47000.
TEST_F(Movegen, CaptureTable) {
    EXPECT_EQ(mvv_lva[ENGINE_PAWN * 32 + OPPONENT_QUEEN], 47800);
    EXPECT_EQ(mvv_lva[ENGINE_QUEEN * 32 + OPPONENT_QUEEN], 47000);
    EXPECT_EQ(mvv_lva[ENGINE_KING * 32 + OPPONENT_PAWN], 42100);
    EXPECT_EQ(mvv_lva[ENGINE_ROOK * 32 + OPPONENT_KNIGHT], 43600);
    EXPECT_EQ(mvv_lva[OPPONENT_BISHOP * 32 + ENGINE_ROOK], 46200);
    const int engine_kinds[6] = {ENGINE_PAWN, ENGINE_KNIGHT, ENGINE_BISHOP,
                                 ENGINE_ROOK, ENGINE_QUEEN,  ENGINE_KING};
    const int opponent_kinds[6] = {OPPONENT_PAWN, OPPONENT_KNIGHT, OPPONENT_BISHOP,
                                   OPPONENT_ROOK, OPPONENT_QUEEN,  OPPONENT_KING};
    for (int a = 0; a < 6; ++a) {
        // Taking a king scores 49000 whatever the attacker.
        EXPECT_EQ(mvv_lva[engine_kinds[a] * 32 + OPPONENT_KING], 49000);
        EXPECT_EQ(mvv_lva[opponent_kinds[a] * 32 + ENGINE_KING], 49000);
        for (int v = 0; v < 6; ++v) {
            // The score depends on the kinds of the two pieces and not on which side captures, so
            // both arrays must list the kinds in the same order.
            EXPECT_EQ(mvv_lva[engine_kinds[a] * 32 + opponent_kinds[v]],
                      mvv_lva[opponent_kinds[a] * 32 + engine_kinds[v]]);
            // Pairs of the same side are no captures and stay 0.
            EXPECT_EQ(mvv_lva[engine_kinds[a] * 32 + engine_kinds[v]], 0);
            EXPECT_EQ(mvv_lva[opponent_kinds[a] * 32 + opponent_kinds[v]], 0);
        }
    }
}

// A reward changes an entry v to v + 32 * w - v * w / 512, and a penalty to v - v * w / 512 - 32 *
// w. The two terms balance at 16384 and -16384, so repeated updates approach these limits without
// passing them.
TEST_F(Movegen, RewardAndPenaltyConvergeWithoutOvershooting) {
    // The weight w is the square of the remaining depth, capped at 400, which depth 20 reaches.
    EXPECT_EQ(history_weight[0], 0);
    EXPECT_EQ(history_weight[3], 9);
    EXPECT_EQ(history_weight[20], 400);
    EXPECT_EQ(history_weight[63], 400);

    rec.ply = 4;
    // At ply 4 the updates take the previous move from index 3, so they write to row
    // [OPPONENT_KNIGHT][73].
    rec.moved_piece[3] = OPPONENT_KNIGHT;
    rec.moved_to[3] = 73;

    // One reward at remaining depth 3 (w = 9): 32 * 9 from zero, in both tables.
    rec.iteration_depth = rec.ply + 3;
    rec.reward_quiet_move(Side::Engine, ENGINE_KNIGHT, 46);
    EXPECT_EQ(rec.ordering->engine_piece_square_order[ENGINE_KNIGHT][46], 288);
    EXPECT_EQ(rec.ordering->engine_history[OPPONENT_KNIGHT][73][ENGINE_KNIGHT][46], 288);
    // (v*w)/512 truncates toward zero for a negative v too: -100 - (-900/512 = -1) - 288 = -387.
    rec.ordering->opponent_piece_square_order[OPPONENT_ROOK][55] = -100;
    rec.penalise_quiet_move(Side::Opponent, OPPONENT_ROOK, 55);
    EXPECT_EQ(rec.ordering->opponent_piece_square_order[OPPONENT_ROOK][55], -387);
    // The same indices in the engine's table must stay untouched, since a penalty for one side may
    // not leak into the other side's learning.
    EXPECT_EQ(rec.ordering->engine_piece_square_order[OPPONENT_ROOK][55], 0);

    clear_seeded_tables();
    rec.iteration_depth = rec.ply + 20;  // w = 400
    // With w = 400 the first reward gives 12800, the second 12800 + 12800 - 10000 = 15600 and the
    // third 16213. The gap to the limit shrinks to about a fifth each time, so twenty rounds are
    // plenty to come within 8 of it.
    for (int i = 0; i < 20; ++i) {
        rec.reward_quiet_move(Side::Engine, ENGINE_BISHOP, 57);
        rec.penalise_quiet_move(Side::Opponent, OPPONENT_QUEEN, 44);
        ASSERT_LE(rec.ordering->engine_piece_square_order[ENGINE_BISHOP][57], 16384);
        ASSERT_GE(rec.ordering->opponent_piece_square_order[OPPONENT_QUEEN][44], -16384);
    }
    EXPECT_GE(rec.ordering->engine_piece_square_order[ENGINE_BISHOP][57], 16384 - 8);
    EXPECT_GE(rec.ordering->engine_history[OPPONENT_KNIGHT][73][ENGINE_BISHOP][57], 16384 - 8);
    EXPECT_LE(rec.ordering->engine_history[OPPONENT_KNIGHT][73][ENGINE_BISHOP][57], 16384);
    EXPECT_LE(rec.ordering->opponent_piece_square_order[OPPONENT_QUEEN][44], -16384 + 8);
    EXPECT_LE(rec.ordering->opponent_history[OPPONENT_KNIGHT][73][OPPONENT_QUEEN][44], -16384 + 8);
    EXPECT_GE(rec.ordering->opponent_history[OPPONENT_KNIGHT][73][OPPONENT_QUEEN][44], -16384);

    // Without a recorded previous move only the piece-square entry learns.
    clear_seeded_tables();
    // Target square 0 alone means that no previous move is recorded, even though the piece code
    // from before is still in place.
    rec.moved_to[3] = 0;
    rec.reward_quiet_move(Side::Engine, ENGINE_BISHOP, 57);
    // One reward from zero at w = 400 gives 32 * 400 = 12800.
    EXPECT_EQ(rec.ordering->engine_piece_square_order[ENGINE_BISHOP][57], 12800);
    // Neither the row of the leftover piece code nor the row [0][0] may receive the reward.
    EXPECT_EQ(rec.ordering->engine_history[OPPONENT_KNIGHT][0][ENGINE_BISHOP][57], 0);
    EXPECT_EQ(rec.ordering->engine_history[0][0][ENGINE_BISHOP][57], 0);
}

// clear_ordering_tables skips histories nothing was written to since the last clear; whatever the
// updates wrote in between must be gone after every clear, not only the first.
TEST_F(Movegen, EveryClearUndoesTheHistoryUpdatesSinceTheLastOne) {
    rec.ply = 4;
    rec.moved_piece[3] = OPPONENT_KNIGHT;
    rec.moved_to[3] = 73;
    rec.iteration_depth = rec.ply + 3;
    // Each round after the first begins with a clear that follows another clear with no update
    // between them. Updates made after such a clear must still be noticed by the next one.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        rec.ordering->clear();
        rec.reward_quiet_move(Side::Engine, ENGINE_KNIGHT, 46);
        rec.penalise_quiet_move(Side::Opponent, OPPONENT_ROOK, 55);
        // Proves that the update really wrote something, so the zeros below are meaningful. It
        // also proves that the entry started at zero: a second reward on top of 288 would give 288
        // + 288 - 5 = 571.
        ASSERT_EQ(rec.ordering->engine_history[OPPONENT_KNIGHT][73][ENGINE_KNIGHT][46], 288);
        ASSERT_EQ(rec.ordering->opponent_history[OPPONENT_KNIGHT][73][OPPONENT_ROOK][55], -288);
        rec.ordering->clear();
        EXPECT_EQ(rec.ordering->engine_history[OPPONENT_KNIGHT][73][ENGINE_KNIGHT][46], 0);
        EXPECT_EQ(rec.ordering->opponent_history[OPPONENT_KNIGHT][73][OPPONENT_ROOK][55], 0);
        EXPECT_EQ(rec.ordering->engine_piece_square_order[ENGINE_KNIGHT][46], 0);
        EXPECT_EQ(rec.ordering->opponent_piece_square_order[OPPONENT_ROOK][55], 0);
    }
}

}  // namespace

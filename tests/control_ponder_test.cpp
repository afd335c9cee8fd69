// Choosing the expected reply: from the last line or by the small search, the lines it prints,
// the prediction put on the board (and what the take-back needs), and the cases that ponder on
// nothing (book, an illegal reply, pondering switched off).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "book/book.h"
#include "control/control.h"
#include "driver/driver.h"
#include "movegen/movegen.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/types.h"
#include "search/search.h"
#include "search/search_thread.h"
#include "support/book_scratch.h"
#include "support/control_setup.h"
#include "support/position_fixture.h"
#include "support/record.h"

namespace {

int sq(const char* name) { return rec.square_from_coordinates(name[0], name[1]); }

std::array<int, BOARD_CELLS> board_copy() {
    std::array<int, BOARD_CELLS> cells{};
    for (int i = 0; i < BOARD_CELLS; ++i) cells[i] = rec.board[i];
    return cells;
}

std::string prompt(const std::string& move) {
    return "\nPlease enter your move (or just enter to play " + move + ")\n";
}

// The engine (white) has just moved into `placement`; black's reply is to be predicted, with
// `reply` ("" for none) as the second move of the last search's line.
void after_engine_move(const char* placement, const char* reply) {
    ASSERT_TRUE(use_input_pipe());
    control_init();
    set_position(placement, 0);
    rec.build_opponent_move_list();
    rec.pondering = 1;
    rec.choosing_expected_reply = 1;
    rec.ponder_enabled = 1;
    rec.book_countdown = 0;
    rec.promotion_piece = OPPONENT_KNIGHT;  // left over from an under-promotion typed earlier
    rec.iteration_depth = 17;               // left by the last search
    if (*reply != '\0') {
        rec.pv_from[1][1] = sq("a2");  // the engine's own move (never checked)
        rec.pv_to[1][1] = sq("a3");
        rec.pv_from[1][2] = sq(reply);
        rec.pv_to[1][2] = sq(reply + 2);
    }
}

std::string choose_capturing() {
    testing::internal::CaptureStdout();
    rec.choose_expected_reply();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// ---- A reply is assumed and put on the board --------------------------------------------------

struct AssumedCase {
    const char* name;
    const char* placement;
    const char* reply;  // the line's reply
    int mover, victim;  // what stood on its squares
    int lands;          // what stands on the to-square afterwards
};

const AssumedCase ASSUMED_CASES[] = {
    {"pawn_push", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "e7e5", OPPONENT_PAWN, EMPTY,
     OPPONENT_PAWN},
    {"king_takes_a_pawn", "4k3/3P4/8/8/8/8/8/6K1", "e8d7", OPPONENT_KING, ENGINE_PAWN, OPPONENT_KING},
    {"pawn_promotes_to_a_queen", "4k3/8/8/8/8/8/1p6/6K1", "b2b1", OPPONENT_PAWN, EMPTY, OPPONENT_QUEEN},
    {"pawn_takes_and_promotes", "4k3/8/8/8/8/8/1p6/2R3K1", "b2c1", OPPONENT_PAWN, ENGINE_ROOK,
     OPPONENT_QUEEN},
};

class ReplyFromTheLine : public ::testing::TestWithParam<AssumedCase> {};

TEST_P(ReplyFromTheLine, IsAssumedAndPlayedUntilTakenBack) {
    const AssumedCase& c = GetParam();
    after_engine_move(c.placement, c.reply);
    const auto before = board_copy();
    const int king = rec.opponent_king_sq;
    const std::string move = c.reply;

    EXPECT_EQ(choose_capturing(), "picked (" + move + ") from PV\nAssumed " + move + "\n" + prompt(move));
    EXPECT_EQ(rec.expected_from, sq(c.reply));
    EXPECT_EQ(rec.expected_to, sq(c.reply + 2));
    EXPECT_EQ(rec.expected_mover, c.mover);
    EXPECT_EQ(rec.expected_victim, c.victim);
    EXPECT_EQ(rec.board[rec.expected_from], EMPTY);
    EXPECT_EQ(rec.board[rec.expected_to], c.lands);
    EXPECT_EQ(rec.opponent_king_sq, c.mover == OPPONENT_KING ? rec.expected_to : king);
    EXPECT_EQ(rec.pondering, 1);
    EXPECT_EQ(rec.iteration_depth, 17) << "the line needs no search";

    rec.take_back_assumed_move();
    EXPECT_EQ(board_copy(), before);
    EXPECT_EQ(rec.opponent_king_sq, king);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplyFromTheLine, ::testing::ValuesIn(ASSUMED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Nothing is pondered on ------------------------------------------------------------------

struct DroppedCase {
    const char* name;
    const char* placement;
    const char* reply;
    int book_countdown;
    const char* printed;  // after the pick line
};

const DroppedCase DROPPED_CASES[] = {
    {"still_in_book", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "e7e5", 1,
     "(still in book - assuming nothing)\n"},
    // The knight is pinned by the rook: the reply uncovers its own king.
    {"pinned_piece_moves", "4k3/4n3/8/8/8/8/8/4R1K1", "e7c6", 0,
     "(?! illegal play assumed - assuming nothing)\n"},
    {"king_walks_into_check", "4k3/8/8/8/8/8/8/3R2K1", "e8d8", 0,
     "(?! illegal play assumed - assuming nothing)\n"},
    {"king_takes_a_guarded_pawn", "4k3/3P4/2K5/8/8/8/8/8", "e8d7", 0,
     "(?! illegal play assumed - assuming nothing)\n"},
};

class DroppedPrediction : public ::testing::TestWithParam<DroppedCase> {};

TEST_P(DroppedPrediction, LeavesTheBoardAsItWasAndPromptsWithoutAMove) {
    const DroppedCase& c = GetParam();
    after_engine_move(c.placement, c.reply);
    rec.book_countdown = c.book_countdown;
    const auto before = board_copy();
    const int king = rec.opponent_king_sq;

    EXPECT_EQ(choose_capturing(),
              "picked (" + std::string(c.reply) + ") from PV\n" + c.printed + prompt("?"));
    EXPECT_EQ(rec.expected_from, 0);
    EXPECT_EQ(rec.expected_to, 0);
    EXPECT_EQ(board_copy(), before);
    EXPECT_EQ(rec.opponent_king_sq, king);
    EXPECT_EQ(rec.pondering, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DroppedPrediction, ::testing::ValuesIn(DROPPED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChooseExpectedReply, PrintsNothingWithPonderingSwitchedOff) {
    after_engine_move("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "e7e5");
    rec.ponder_enabled = 0;
    rec.expected_from = rec.expected_to = 55;  // the previous turn's prediction
    const auto before = board_copy();
    EXPECT_EQ(choose_capturing(), "");
    EXPECT_EQ(rec.expected_from, 0);
    EXPECT_EQ(rec.expected_to, 0);
    EXPECT_EQ(rec.promotion_piece, OPPONENT_QUEEN) << "a typed under-promotion must not outlive the turn";
    EXPECT_EQ(board_copy(), before);
}

// ---- The small search ------------------------------------------------------------------------

// Back rank: black mates at once with Ra1, which the small search must find.
constexpr const char* BACK_RANK = "r5k1/5ppp/8/8/8/8/5PPP/6K1";

struct SearchedCase {
    const char* name;
    const char* reply;   // the line's reply, "" when the line ends with the engine's move
    const char* picked;  // what the pick line says first, if anything
};

const SearchedCase SEARCHED_CASES[] = {
    {"line_without_reply", "", ""},
    {"reply_from_an_empty_square", "e8e7", "picked (e8e7) from PV\n"},
    {"reply_onto_its_own_piece", "a8g8", "picked (a8g8) from PV\n"},
    {"reply_the_piece_cannot_make", "a8b7", "picked (a8b7) from PV\n"},
};

class SmallSearch : public ::testing::TestWithParam<SearchedCase> {};

TEST_P(SmallSearch, FindsTheOpponentsBestReply) {
    const SearchedCase& c = GetParam();
    after_engine_move(BACK_RANK, c.reply);
    const auto before = board_copy();

    EXPECT_EQ(choose_capturing(),
              std::string(c.picked) + "picked (a8a1) from small search\nAssumed a8a1\n" + prompt("a8a1"));
    EXPECT_EQ(rec.expected_from, sq("a8"));
    EXPECT_EQ(rec.expected_to, sq("a1"));
    EXPECT_EQ(rec.board[sq("a1")], OPPONENT_ROOK);
    EXPECT_EQ(rec.iteration_depth, 17) << "the search depth is put back";
    EXPECT_EQ(rec.pondering, 1);
    EXPECT_EQ(rec.ply, 0);

    rec.take_back_assumed_move();
    EXPECT_EQ(board_copy(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallSearch, ::testing::ValuesIn(SEARCHED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The table remembers the first small search's root as an exact score, so a second search of the
// same position stops at its root without a line; the table is then cleared and the search run
// once more.
TEST(SmallSearch, SearchesAgainWithAnEmptyTableWhenTheTableLeavesNoMove) {
    after_engine_move("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "");
    choose_capturing();
    ASSERT_NE(rec.expected_from, 0);
    rec.take_back_assumed_move();

    // The situation the retry exists for: the table answers at the root and no move comes back.
    rec.iteration_depth = 5;
    rec.null_move_active[rec.ply] = 1;
    rec.search_opponent_node(32000, -32000, 0);
    rec.null_move_active[rec.ply] = 0;
    ASSERT_EQ(rec.pv_from[1][1], 0)
        << "the table no longer answers at the root; this test needs another position";
    rec.iteration_depth = 17;

    const std::string out = choose_capturing();
    ASSERT_NE(rec.expected_from, 0) << out;
    const std::string move = rec.move_to_text(rec.expected_from, rec.expected_to);
    EXPECT_EQ(out, "picked (" + move + ") from small search\nAssumed " + move + "\n" + prompt(move));
    rec.opponent_from = rec.expected_from;
    rec.opponent_to = rec.expected_to;
    EXPECT_EQ(rec.is_listed_opponent_move(), 1) << move;
}

// ---- A ponder hit that stops the search at once --------------------------------------------

// The reply was typed before the ponder search got anywhere, and the engine is past its budget:
// the hit stops the search during its first generation. It must still play a legal move of this
// position, not the move left over from the previous search.
TEST(PonderHit, StoppingBeforeTheFirstIterationStillPlaysALegalMove) {
    after_engine_move("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "e7e5");
    choose_capturing();
    ASSERT_EQ(rec.expected_from, sq("e7"));
    rec.compute_keys();
    rec.choosing_expected_reply = 0;
    rec.time_budget = -1;      // the clock has run out
    rec.best_from = sq("e2");  // the previous search's move: e2 is empty now
    rec.best_to = sq("e4");
    ASSERT_TRUE(type_lines("e7e5\n"));

    testing::internal::CaptureStdout();
    rec.think();
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "making move straight away..\n0 0 0 0 ?\n");
    EXPECT_EQ(rec.pondering, 0);
    ASSERT_NE(rec.best_from, 0);
    rec.ply = 1;
    rec.iteration_depth = 3;  // full moves, not captures only
    EXPECT_EQ(rec.check_engine_move(rec.best_from, rec.best_to), 1)
        << rec.move_to_text(rec.best_from, rec.best_to);
    rec.apply_game_move(rec.best_from, rec.best_to, rec.promotion_piece);
    rec.rebuild_piece_lists();
    EXPECT_EQ(rec.engine_king_attacked(), 0) << rec.move_to_text(rec.best_from, rec.best_to);
}

// ---- A ponder miss against a predicted mate -------------------------------------------------

// The predicted reply mates the engine, so the ponder search finds no move at its root; the
// opponent's real move, another one, was already waiting and is read by the root's generation.
// It must survive the ponder search: once dropped, the driver waits for a move that has arrived,
// and the game hangs.
TEST(PonderMiss, TheMoveReadWhileAMateWasPredictedIsKept) {
    // White (the engine) has just played; black's Ra1 would mate behind the pawns.
    after_engine_move("r5k1/8/8/8/8/8/6PP/7K", "a8a1");
    choose_capturing();
    ASSERT_EQ(rec.expected_from, sq("a8"));
    ASSERT_EQ(rec.expected_to, sq("a1"));
    rec.compute_keys();
    rec.choosing_expected_reply = 0;
    ASSERT_TRUE(type_lines("g8f8\n"));

    testing::internal::CaptureStdout();
    rec.think();
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(rec.pondering, 1);
    EXPECT_EQ(rec.best_from, 0) << "no move in the predicted position";
    EXPECT_EQ(rec.opponent_from, sq("g8"));
    EXPECT_EQ(rec.opponent_to, sq("f8"));
    rec.take_back_assumed_move();
    rec.rebuild_piece_lists();
    EXPECT_EQ(rec.is_listed_opponent_move(), 1);
}

// ---- The ponder search ---------------------------------------------------------------------

// On the opponent's time the book is not asked (a legal book move would be played unsearched),
// the time limits stop nothing, and the search gives up at its depth limit.
TEST(PonderSearch, IgnoresTheBookAndTheClockUntilItsDepthLimit) {
    control_init();
    book_enter_scratch_dir();
    set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0);
    const int key = static_cast<int32_t>(static_cast<uint32_t>(rec.hash_key));
    book_write_file("tessbook.w", std::to_string(key) + "\ne2e4\n3\n");
    rec.book_countdown = 2;
    rec.pondering = 1;
    rec.choosing_expected_reply = 0;
    rec.clock_seconds = 100;
    rec.soft_budget = rec.time_budget = 0;
    use_scripted_child();
    static int deepest;
    deepest = 0;
    child_hook = [](int) {
        rec.elapsed_seconds = 1000;  // far past every budget
        if (rec.pv_end - 1 > deepest) deepest = rec.pv_end - 1;
    };
    testing::internal::CaptureStdout();
    rec.think();
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    book_leave_scratch_dir();

    EXPECT_EQ(rec.book_countdown, 2) << "the book was asked";
    EXPECT_EQ(rec.last_book_move_number, 0) << "a book move was taken";
    EXPECT_EQ(deepest, 49);
    const std::string tail = "Erk! Max search depth reached...\n";
    ASSERT_GE(out.size(), tail.size()) << out;
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_EQ(rec.clock_seconds, 100);
    EXPECT_EQ(rec.pondering, 1);
}

}  // namespace

// Thinking lines checked against the game: cut at the first illegal move and after the game ends,
// promotions lettered, and everything the search and the game rely on left exactly as it was, also
// with a full repetition history.
#include "driver/line_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/game.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/position.h"
#include "search/search_thread.h"
#include "support/record.h"

namespace {

struct LineCase {
    const char* fen;
    const char* line;  // as the search writes it: no promotion letters, a trailing blank
    const char* kept;
};

const LineCase LINE_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4 e7e5 g1f3 ", "e2e4 e7e5 g1f3"},
    // A move that leaves its own king in check ends the line before it.
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "h1h8 e8d8 ", "h1h8"},
    {"4k3/8/8/8/8/8/3r4/4K2R w K - 0 1", "e1d1 e8d8 ", ""},
    // Nothing after a mate, a stalemate or a third repetition.
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8 g8h7 a8a1 ", "a1a8"},
    {"7k/8/6Q1/8/8/8/8/K7 w - - 0 1", "g6f7 h8h7 ", "g6f7"},
    {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1f1 e8d8 f1e1 d8e8 e1f1 e8d8 f1e1 d8e8 e1f1 ",
     "e1f1 e8d8 f1e1 d8e8 e1f1 e8d8 f1e1 d8e8"},
    // A pawn reaching the last rank gets its letter, for either colour; castling is the king's move.
    {"8/P6k/8/8/8/8/7p/K7 w - - 0 1", "a7a8 h2h1 a8h1 ", "a7a8q h2h1q a8h1"},
    {"r3k3/8/8/8/8/8/8/4K2R b q - 0 1", "e8c8 e1g1 ", "e8c8"},
    {"r3k3/8/8/8/8/8/8/4K2R b Kq - 0 1", "e8c8 e1g1 ", "e8c8 e1g1"},
    // Text that is no move ends the line.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4 ? e7e5 ", "e2e4"},
};

class LineCheck : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        fill_zobrist();
        rec.start_new_game(WHITE);
    }
};

// What the search keeps between iterations and the game's history, for comparing.
struct Snapshot {
    int board[BOARD_CELLS];
    int engine_pieces[20], opponent_pieces[32];
    long engine_end, opponent_end;
    uint64_t hash, pawn;
    int ply, depth, engine_list_end, opponent_list_end, colour, castle, count, fullmove;
    char snapshots[SNAPSHOT_HISTORY + 2][SNAPSHOT_TEXT_SIZE];
};

void take(Snapshot& s) {
    std::memcpy(s.board, rec.board, sizeof rec.board);
    std::memcpy(s.engine_pieces, rec.engine_pieces, sizeof rec.engine_pieces);
    std::memcpy(s.opponent_pieces, rec.opponent_pieces, sizeof rec.opponent_pieces);
    s.engine_end = rec.engine_pieces_end - rec.engine_pieces;
    s.opponent_end = rec.opponent_pieces_end - rec.opponent_pieces;
    s.hash = rec.hash_key;
    s.pawn = rec.pawn_key;
    s.ply = rec.ply;
    s.depth = rec.iteration_depth;
    s.engine_list_end = rec.engine_list_end;
    s.opponent_list_end = rec.opponent_list_end;
    s.colour = rec.engine_colour;
    s.castle = rec.castle_rights;
    s.count = rec.snapshot_count;
    s.fullmove = rec.real_game.fullmove_number;
    std::memcpy(s.snapshots, rec.position_snapshots, sizeof rec.position_snapshots);
}

void expect_same(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(std::memcmp(a.board, b.board, sizeof a.board), 0);
    EXPECT_EQ(std::memcmp(a.engine_pieces, b.engine_pieces, sizeof a.engine_pieces), 0);
    EXPECT_EQ(std::memcmp(a.opponent_pieces, b.opponent_pieces, sizeof a.opponent_pieces), 0);
    EXPECT_EQ(a.engine_end, b.engine_end);
    EXPECT_EQ(a.opponent_end, b.opponent_end);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.pawn, b.pawn);
    EXPECT_EQ(a.ply, b.ply);
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_EQ(a.engine_list_end, b.engine_list_end);
    EXPECT_EQ(a.opponent_list_end, b.opponent_list_end);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.castle, b.castle);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.fullmove, b.fullmove);
    // The history up to its newest entry; slots beyond are free.
    EXPECT_EQ(std::memcmp(a.snapshots, b.snapshots, sizeof a.snapshots[0] * (a.count + 1)), 0);
}

Snapshot before, after;

TEST_F(LineCheck, KeepsLegalMovesUpToTheEndOfTheGameAndChangesNothing) {
    for (const LineCase& c : LINE_CASES) {
        for (int colour : {WHITE, BLACK}) {
            rec.engine_colour = colour;
            ASSERT_EQ(rec.set_up_position(c.fen), nullptr) << c.fen;
            // The search's own values between iterations, which the check must not disturb.
            rec.ply = 1;
            rec.iteration_depth = 7;
            rec.engine_list_end = 140;
            rec.opponent_list_end = 333;
            take(before);
            char out[MAX_PLY * 8];
            legal_line(rec, c.line, out, sizeof out);
            EXPECT_STREQ(out, c.kept) << c.fen << " | " << c.line;
            take(after);
            expect_same(before, after);
        }
    }
}

TEST_F(LineCheck, AFullRepetitionHistoryStaysAsItWas) {
    ASSERT_EQ(rec.set_up_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), nullptr);
    // 520 plies of knights going out and back: the history is full and has dropped its oldest.
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 520; ++i) ASSERT_TRUE(rec.play_move(shuffle[i % 4])) << i;
    ASSERT_EQ(rec.snapshot_count, SNAPSHOT_HISTORY);
    take(before);
    char out[MAX_PLY * 8];
    // A pawn move first: the fifty-move rule has long ended the game on the board.
    legal_line(rec, "e2e4 b8c6 b1c3 c6b8 c3b1 ", out, sizeof out);
    EXPECT_STREQ(out, "e2e4 b8c6 b1c3 c6b8 c3b1");
    take(after);
    expect_same(before, after);
}

TEST_F(LineCheck, ALineLongerThanTheTextKeepsWhatFits) {
    ASSERT_EQ(rec.set_up_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), nullptr);
    char out[12];
    EXPECT_EQ(legal_line(rec, "e2e4 e7e5 g1f3 b8c6 ", out, sizeof out), 2);
    EXPECT_STREQ(out, "e2e4 e7e5");
}

}  // namespace

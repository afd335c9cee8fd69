// Thinking lines checked against the game: cut at the first illegal move and after the game ends,
// promotions lettered, and everything the search and the game rely on left exactly as it was, also
// with a full repetition history; and lines completed from the transposition table, which stop at
// an illegal table move, the end of the game, a position seen before and 63 moves, and leave the
// search that prints them exactly as it was.
#include "driver/line_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/position.h"
#include "search/search_thread.h"
#include "support/control_setup.h"
#include "support/record.h"
#include "support/referee.h"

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
    s.castle = rec.castle_rights();
    s.count = rec.history.snapshot_count;
    s.fullmove = rec.real_game.fullmove_number;
    std::memcpy(s.snapshots, rec.history.position_snapshots, sizeof rec.history.position_snapshots);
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
    ASSERT_EQ(rec.history.snapshot_count, SNAPSHOT_HISTORY);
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

// ---- Lines completed from the table -------------------------------------------------------------

// Stores each move of `moves` (blank-separated coordinates from the position on the board) as the
// table's move of the position it is played from, for the side to move's kind; a move that cannot be
// played is stored and ends the walk. The board is left as it was.
void store_table_line(const std::string& moves) {
    rec.search_aborted = SearchAborted::Running;
    std::istringstream in(moves);
    int played = 0;
    for (std::string m; in >> m;) {
        const int from = rec.square_from_coordinates(m[0], m[1]);
        const int to = rec.square_from_coordinates(m[2], m[3]);
        if (rec.real_game.side_to_move == rec.engine_colour)
            rec.tt_store_engine(from, to, -1, 1, 0);
        else
            rec.tt_store_opponent(from, to, 1, -1, 0);
        if (!rec.play_move(m.c_str())) break;
        ++played;
    }
    while (played-- > 0) rec.take_back_move();
}

struct TableCase {
    const char* fen;
    const char* game;   // moves played on the board before the line
    const char* line;   // the search's line
    const char* table;  // the table's move of each position from the line's start on
    const char* kept;
};

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

const TableCase TABLE_CASES[] = {
    // The table's moves go on where the search's line stops.
    {START, "", "e2e4 ", "e2e4 e7e5 g1f3 b8c6 f1b5", "e2e4 e7e5 g1f3 b8c6 f1b5"},
    // Never into a position seen before: the game's start, one of the line's, one of the game's.
    {START, "", "g1f3 ", "g1f3 g8f6 f3g1 f6g8", "g1f3 g8f6 f3g1"},
    {START, "", "e2e4 ", "e2e4 e7e5 g1f3 g8f6 f3g1 f6g8 g1f3", "e2e4 e7e5 g1f3 g8f6 f3g1"},
    {START, "e2e4 e7e5 g1f3 g8f6", "f3g1 ", "f3g1 f6g8 g1f3", "f3g1"},
    // The placement again with the other side to move is a new position.
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "", "a1a2 ", "a1a2 e8d8 a2a3 d8e8 a3a1 e8d8",
     "a1a2 e8d8 a2a3 d8e8 a3a1 e8d8"},
    // A line the search ended in a repetition (the draw it scored) goes no further.
    {START, "g1f3 g8f6 f3g1", "f6g8 ", "f6g8 b1c3 b8c6", "f6g8"},
    // Nothing after the end of the game: mate, too little material, the fifty-move rule.
    {"6k1/p4ppp/8/8/8/8/8/1R4K1 b - - 0 1", "", "a7a6 ", "a7a6 b1b8 g8h7", "a7a6 b1b8"},
    {"4k3/8/8/8/8/8/r7/4K1N1 w - - 0 1", "", "g1f3 ", "g1f3 a2e2 e1e2 e8d7", "g1f3 a2e2 e1e2"},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 98 80", "", "e1f1 ", "e1f1 e8d8 f1e1", "e1f1 e8d8"},
    // A table move that is not legal (a key collision): a pinned piece, a square without a piece.
    {"4k3/4r3/8/8/8/8/4N3/4K3 b - - 0 1", "", "e8d8 ", "e8d8 e2c3 e7e6", "e8d8"},
    {START, "", "e2e4 ", "e2e4 e7e5 a3a4 b8c6", "e2e4 e7e5"},
    // A line cut short by an illegal move or by text that is no move is not continued.
    {START, "", "e2e4 e7e6 e6e5 ", "e2e4 e7e6 d2d4", "e2e4 e7e6"},
    {START, "", "e2e4 ? ", "e2e4 e7e5", "e2e4"},
    // The search's promotion gets its letter, the table's too.
    {"8/P6k/8/8/8/8/7p/K7 w - - 0 1", "", "a7a8 ", "a7a8 h2h1 a8h1", "a7a8q h2h1q a8h1"},
};

void set_up_game(const char* fen, const char* game) {
    ASSERT_EQ(rec.set_up_position(fen), nullptr) << fen;
    std::istringstream in(game);
    for (std::string m; in >> m;) ASSERT_TRUE(rec.play_move(m.c_str())) << m;
}

TEST_F(LineCheck, TheTableCompletesALineUntilItsMoveIsIllegalOrTheGameEndsOrAPositionComesAgain) {
    for (const TableCase& c : TABLE_CASES) {
        // Either colour for the engine: the table's two kinds both serve.
        for (int colour : {WHITE, BLACK}) {
            rec.tt->clear();
            rec.engine_colour = colour;
            set_up_game(c.fen, c.game);
            rec.ply = 1;
            rec.iteration_depth = 7;
            store_table_line(c.table);
            rec.engine_list_end = 140;
            rec.opponent_list_end = 333;
            take(before);
            char out[MAX_PLY * 8];
            const int kept = complete_line(rec, c.line, out, sizeof out);
            EXPECT_STREQ(out, c.kept) << c.fen << " | " << c.line << " | colour " << colour;
            EXPECT_EQ(kept, static_cast<int>(std::count(c.kept, c.kept + std::strlen(c.kept), ' ')) + 1);
            take(after);
            expect_same(before, after);
            // Without the table's part the line is the search's, as legal_line keeps it.
            char legal[MAX_PLY * 8];
            legal_line(rec, c.line, legal, sizeof legal);
            EXPECT_EQ(std::string(out).rfind(legal, 0), 0u) << legal << " | " << out;
        }
    }
    rec.tt->clear();
}

TEST_F(LineCheck, ACompletedLineStopsAt63MovesAndWhereTheTextIsFull) {
    // A walk of 70 plies that never comes back to a position (the referee picks the moves), each
    // move stored as the table's move.
    const char* fen = "4k3/8/8/8/8/8/8/R3K2R w - - 0 1";
    rec.tt->clear();
    rec.engine_colour = WHITE;
    ASSERT_EQ(rec.set_up_position(fen), nullptr);
    RefereeBoard board = referee_board(fen);
    std::set<std::pair<std::string, bool>> seen = {{std::string(board.cell, 64), board.white_to_move}};
    std::string walk;
    for (int ply = 0; ply < 70; ++ply) {
        bool moved = false;
        for (const RefereeMove& m : referee_legal_moves(board)) {
            const RefereeBoard next = referee_play(board, m);
            const bool fresh = seen.count({std::string(next.cell, 64), next.white_to_move}) == 0;
            if (!fresh || referee_legal_moves(next).empty() || board.cell[m.to] != '.') continue;
            const std::string text = {char('a' + m.from % 8), char('1' + m.from / 8), char('a' + m.to % 8),
                                      char('1' + m.to / 8)};
            walk += (walk.empty() ? "" : " ") + text;
            seen.insert({std::string(next.cell, 64), next.white_to_move});
            board = next;
            moved = true;
            break;
        }
        ASSERT_TRUE(moved) << walk;
    }
    rec.ply = 1;
    rec.iteration_depth = 7;
    store_table_line(walk);
    const std::string first = walk.substr(0, 4);
    std::istringstream in(walk);
    std::string kept63;
    for (int i = 0; i < 63; ++i) {
        std::string m;
        in >> m;
        kept63 += (i == 0 ? "" : " ") + m;
    }
    char out[MAX_PLY * 8];
    EXPECT_EQ(complete_line(rec, first.c_str(), out, sizeof out), 63);
    EXPECT_EQ(out, kept63);
    char small[23];  // four moves and their blanks
    EXPECT_EQ(complete_line(rec, first.c_str(), small, sizeof small), 4);
    EXPECT_EQ(std::string(small), kept63.substr(0, 19));
    rec.tt->clear();
}

// Everything a search learns, forgotten, as the benchmark forgets it before each position.
void forget_everything() {
    rec.tt->clear();
    rec.ordering->clear();
    rec.reset_piece_values();
    rec.forget_search_memory();
    rec.clear_learn_table();
}

struct IterationSeen {
    int64_t nodes;
    int score;
    std::string pv;
    bool operator==(const IterationSeen& o) const {
        return nodes == o.nodes && score == o.score && pv == o.pv;
    }
};
std::vector<IterationSeen> seen;
std::vector<std::string> completed;
bool completing = false;  // the reports are completed as the protocols print them

TEST(LineCompletion, PrintedLinesAreTheSearchsAndMoreWithoutChangingTheSearch) {
    // A middlegame without castling rights (the referee castles not), searched twice to the same
    // depth from the same state: once with lines only recorded, once completed between iterations
    // as the protocols print them. The second search must be the first, node for node.
    const char* fen = "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 1";
    control_init();
    rec.engine_colour = WHITE;
    const auto search = [&](bool complete) {
        forget_everything();
        EXPECT_EQ(rec.set_up_position(fen), nullptr);
        rec.engine_plays(WHITE);
        rec.search_limits = SearchLimits{};
        rec.search_limits.depth = 11;
        rec.search_limits.infinite = true;
        seen.clear();
        completed.clear();
        completing = complete;
        rec.iteration_report_hook = [](const IterationReport& r) {
            seen.push_back({r.nodes, r.score, r.pv});
            if (!completing) return;
            char out[MAX_PLY * 8];
            complete_line(rec, r.pv, out, sizeof out);
            completed.push_back(out);
        };
        rec.think();
        return seen;
    };
    const std::vector<IterationSeen> plain = search(false);
    const std::vector<IterationSeen> with_lines = search(true);
    rec.iteration_report_hook = print_console_thinking_line;
    rec.search_limits = SearchLimits{};
    ASSERT_EQ(plain.size(), 11u);
    EXPECT_TRUE(plain == with_lines);

    // Each printed line is the search's own and more where the table holds more, legal throughout
    // and never past a mate; the deeper ones are longer than the search's.
    int longer = 0;
    for (size_t i = 0; i < completed.size(); ++i) {
        std::istringstream own(with_lines[i].pv), printed(completed[i]);
        std::vector<std::string> own_moves, printed_moves;
        for (std::string m; own >> m;) own_moves.push_back(m);
        for (std::string m; printed >> m;) printed_moves.push_back(m);
        ASSERT_GE(printed_moves.size(), own_moves.size()) << completed[i];
        for (size_t k = 0; k < own_moves.size(); ++k)
            EXPECT_EQ(printed_moves[k], own_moves[k]) << completed[i];
        RefereeBoard board = referee_board(fen);
        for (const std::string& m : printed_moves) {
            ASSERT_FALSE(referee_legal_moves(board).empty()) << completed[i];
            ASSERT_TRUE(referee_play_text(board, m)) << m << " in " << completed[i];
        }
        if (printed_moves.size() > own_moves.size()) ++longer;
    }
    EXPECT_GE(longer, 3) << completed.back();
}

}  // namespace

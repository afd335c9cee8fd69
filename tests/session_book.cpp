// The real program with book and learn files in a scratch working directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "book/book.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "support/book_scratch.h"
#include "support/position_fixture.h"
#include "support/record.h"
#include "support/session_runner.h"

namespace {

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
constexpr const char* FAST_LEVEL = "level 100 1 0";  // well under a second a move

std::string key32_of(const char* placement, int colour) {
    set_position(placement, colour);
    return std::to_string(static_cast<int32_t>(rec.hash_key));
}

int sq(const char* coords) { return rec.square_from_coordinates(coords[0], coords[1]); }

// Runs the engine with the given steps in the scratch directory, which keeps what it wrote.
SessionResult run_here(const std::string& dir, const std::vector<SessionStep>& steps) {
    SessionOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", "cd '" + dir + "' && exec '" + ENGINE_SMALL_PATH + "'"};
    options.timeout_seconds = 60;
    return run_session(steps, options);
}

class BookSession : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { fill_zobrist(); }
    void SetUp() override { dir_ = book_enter_scratch_dir(); }
    void TearDown() override { book_leave_scratch_dir(); }
    std::string dir_;
};

TEST_F(BookSession, FreshDirectoryReportsTheLearnFileAndCreatesIt) {
    const SessionResult r = run_here(dir_, {{"", FAST_LEVEL}, {"", "go"}, {"Static eval is", "quit"}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_GE(count_occurrences(r.err, "Couldn't read learn file\n"), 1);
    EXPECT_EQ(count_occurrences(r.err, "Couldn't"), count_occurrences(r.err, "Couldn't read learn file\n"));

    // The white file, complete, holding the root of the search just made.
    const std::string learn = book_read_file("learn.w");
    EXPECT_EQ(std::count(learn.begin(), learn.end(), '\n'), 5 * LEARN_ENTRIES);
    EXPECT_FALSE(book_file_exists("learn.b"));
    set_position(INITIAL, 0);
    const int32_t root_key = static_cast<int32_t>(rec.hash_key);
    rec.load_learn_table(rec.engine_colour);
    const int i = root_key & (LEARN_ENTRIES - 1);
    EXPECT_EQ(rec.learn->learn_key[i], root_key);
    EXPECT_GE(rec.learn->learn_depth[i], 3);

    // A later run in the same directory reads it without complaint.
    const SessionResult again = run_here(dir_, {{"", FAST_LEVEL}, {"", "go"}, {"Static eval is", "quit"}});
    ASSERT_FALSE(again.timed_out);
    EXPECT_EQ(count_occurrences(again.err, "Couldn't read learn file"), 0);
}

TEST_F(BookSession, WhiteBookAnswersTheInitialPositionFromWeightThree) {
    // Left to itself the engine does not open with a2a3.
    for (const char* weight : {"2", "3"}) {
        book_write_file("tessbook.w", key32_of(INITIAL, 0) + "\na2a3\n" + weight + "\n");
        const SessionResult r = run_here(dir_, {{"", FAST_LEVEL}, {"", "go"}, {"Static eval is", "quit"}});
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.out.find("move a2a3\n") != std::string::npos, weight[0] == '3') << weight << "\n"
                                                                                    << r.out;
    }
}

TEST_F(BookSession, BlackBookAnswersAfterE4) {
    book_write_file("tessbook.b",
                    key32_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", 1) + "\na7a6\n5\n");
    const SessionResult r = run_here(dir_, {{"", FAST_LEVEL}, {"", "e2e4"}, {"Static eval is", "quit"}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_NE(r.out.find("move a7a6\n"), std::string::npos) << r.out;
}

TEST_F(BookSession, TwoMissesEndTheBookForTheGame) {
    // Only the initial position is in the book, with too little weight: the first two look-ups
    // miss. While look-ups are left the engine says it is still in book instead of pondering; a
    // third look-up would miss again and leave a negative count, which also reads as "in book".
    book_write_file("tessbook.w", key32_of(INITIAL, 0) + "\na2a3\n2\n");
    // Black's a7a6 and b7b6 are legal after any two white moves.
    const SessionResult r = run_here(dir_, {{"", FAST_LEVEL},
                                            {"", "go"},
                                            {"Static eval is", "a7a6"},
                                            {"Static eval is", "b7b6"},
                                            {"Static eval is", "quit"}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(count_occurrences(r.out, "\nmove "), 3) << r.out;
    EXPECT_EQ(count_occurrences(r.out, "(still in book - assuming nothing)\n"), 1) << r.out;
}

TEST_F(BookSession, BookMoveThatIsNotLegalIsSearchedOver) {
    book_write_file("tessbook.w", key32_of(INITIAL, 0) + "\ne2e5\n5\n");
    const SessionResult r = run_here(dir_, {{"", FAST_LEVEL}, {"", "go"}, {"Static eval is", "quit"}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out.find("move e2e5"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("move "), std::string::npos) << r.out;
}

TEST_F(BookSession, DamagedBookAndLearnFilesStillGiveALegalMove) {
    const std::set<std::string> legal = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                         "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                         "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
    const std::string key = key32_of(INITIAL, 0);
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 7919 + 13) % 256);
    std::string huge;
    for (int i = 0; i < 2000; ++i) huge += (i % 2 ? "-" : "") + std::string(25, '9') + "\n";
    struct Case {
        std::string book, learn;
    } cases[] = {
        {key + "\nz9z9\n99999999999999999999\n" + key + "\nquit\n7\n" + bytes, bytes},
        {key + "\ne2e5\n4\n" + key + "\ne2e4", huge},                // cut record; huge numbers
        {huge, "8192\n15\n35\n55\n4\n" + key + "\n2147483647\n35"},  // cut learn record
    };
    for (const Case& c : cases) {
        book_write_file("tessbook.w", c.book);
        book_write_file("learn.w", c.learn);
        const SessionResult r = run_here(dir_, {{"", FAST_LEVEL}, {"", "go"}, {"Static eval is", "quit"}});
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, 0);
        const size_t at = r.out.find("move ");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(legal.count(r.out.substr(at + 5, 4)), 1u) << r.out;
    }
}

TEST_F(BookSession, CompilesBothColoursAtGameStarts) {
    book_write_file("book.txt", "e2e4 e7e5\ng1f3 b8c6\n");
    // First start: white (the colour at program start). After a game as black, "new" compiles
    // the black book.
    const SessionResult r =
        run_here(dir_, {{"", FAST_LEVEL}, {"", "e2e4"}, {"Static eval is", "new"}, {"Welcome", "quit"}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(book_read_file("book.w"), key32_of(INITIAL, 0) + "\ne2e4\n" +
                                            key32_of("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR", 0) +
                                            "\ng1f3\n");
    set_position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", 1);
    std::string expected_black = std::to_string(static_cast<int64_t>(rec.hash_key)) + "\ne7e5\n";
    set_position("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R", 1);
    expected_black += std::to_string(static_cast<int64_t>(rec.hash_key)) + "\nb8c6\n";
    EXPECT_EQ(book_read_file("book.b"), expected_black);
}

// Learn file in which every reply to a2a3 leads to a position learned as +5000 for the engine at
// the given depth. Returns false if two of the positions share an entry.
bool plant_learned_replies(int depth) {
    const char* replies[] = {"a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6", "d7d5", "e7e6", "e7e5",
                             "f7f6", "f7f5", "g7g6", "g7g5", "h7h6", "h7h5", "b8a6", "b8c6", "g8f6", "g8h6"};
    for (int i = 0; i < LEARN_ENTRIES; ++i) {
        rec.learn->learn_key[i] = 0;
        rec.learn->learn_score[i] = rec.learn->learn_from[i] = rec.learn->learn_to[i] =
            rec.learn->learn_depth[i] = 0;
    }
    std::set<int> used;
    for (const char* reply : replies) {
        rec.engine_colour = 0;
        rec.new_game_setup();
        rec.apply_game_move(sq("a2"), sq("a3"), rec.promotion_piece);
        rec.apply_game_move(sq(reply), sq(reply + 2), rec.promotion_piece);
        rec.compute_keys();
        const int32_t key = static_cast<int32_t>(rec.hash_key);
        const int i = key & (LEARN_ENTRIES - 1);
        if (!used.insert(i).second) return false;
        rec.learn->learn_key[i] = key;
        rec.learn->learn_score[i] = 5000;
        rec.learn->learn_depth[i] = depth;
    }
    rec.save_learn_table(rec.engine_colour);
    return true;
}

TEST_F(BookSession, LearnedPositionsFromEarlierGamesSteerTheSearchWhenDeepEnough) {
    // Deep enough for every node: a2a3 wins 5000 in every line, so the engine plays it.
    ASSERT_TRUE(plant_learned_replies(60));
    SessionResult r = run_here(dir_, {{"", FAST_LEVEL}, {"", "go"}, {"Static eval is", "quit"}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_NE(r.out.find("move a2a3\n"), std::string::npos) << r.out;

    // Recorded at depth 1 they answer only the shallow iterations; the deeper ones search on.
    ASSERT_TRUE(plant_learned_replies(1));
    r = run_here(dir_, {{"", FAST_LEVEL}, {"", "go"}, {"Static eval is", "quit"}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out.find("move a2a3\n"), std::string::npos) << r.out;
}

}  // namespace

// Generated damaged inputs for the book, book-source and learn-file readers: random bytes, records
// cut anywhere, huge and malformed numbers. A bounded number of rounds with a fixed seed, so a
// failure repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "book/book.h"
#include "driver/driver.h"
#include "position/board.h"
#include "position/keys.h"
#include "support/book_scratch.h"
#include "support/record.h"

namespace {

// The two book tests run all 150 rounds; the learn-file test runs a fifth of them, 30, because
// each of its rounds loads and saves the whole table twice.
constexpr int ROUNDS = 150;

const char* WORDS[] = {"e2e4", "d2d4", "g1f3",  "e7e5", "O-O",      "O-O-O",    "oo",   "ooo", "o-o",
                       "e1g1", "quit", "new",   "exit", "help",     "time 100", "easy", "!",   "",
                       " ",    "z9z9", "h7h8n", "a1",   "e2e4e5e6", "-",        "+"};
// The values sit on and just past limits: the ends of the signed 32-bit range, 2^32, numbers too
// long for 64 bits, and 9000 against 9001, the score bound the learn-file test asserts.
const char* NUMBERS[] = {"0",
                         "1",
                         "3",
                         "-1",
                         "-2147483648",
                         "2147483647",
                         "4294967296",
                         "99999999999999999999999999",
                         "-99999999999999999999999",
                         "  +7",
                         "12abc",
                         "abc",
                         "",
                         "9000",
                         "9001",
                         "-9001",
                         "131072",
                         "131073"};

// One random stream feeds every choice, so each input depends on all the draws before it. Adding,
// dropping or reordering a draw changes the rest of that test's inputs.
class Generator {
   public:
    explicit Generator(uint32_t seed) : rng_(seed) {}
    // Gives 0 to n - 1. n must be positive, since zero would divide by zero; callers whose range
    // can be empty pass size + 1.
    int below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    std::string random_bytes(int max_length) {
        std::string s(below(max_length + 1), '\0');
        // One byte in four comes from the literal, which is no range: it holds newline, carriage
        // return, space, '0', '-' and '9', and index 6 picks its terminating NUL. The others take
        // any byte value.
        for (char& c : s) c = static_cast<char>(below(4) == 0 ? "\n\r 0-9"[below(7)] : below(256));
        return s;
    }
    std::string number_line(const std::string& key_line) {
        switch (below(4)) {
            case 0:
                return key_line;
            case 1:
                // Shifts an unsigned 32-bit draw into the signed range: 0 becomes -2147483648 and
                // 4294967295 becomes 2147483647.
                return std::to_string(static_cast<int64_t>(rng_()) - (1ll << 31));
            default:
                return NUMBERS[below(std::size(NUMBERS))];
        }
    }
    // Records of `fields` lines, mostly well formed, then cut at a random byte or not at all.
    std::string records(const std::string& key_line, int fields, int count, bool move_second) {
        std::string text;
        for (int r = 0; r < count; ++r) {
            for (int f = 0; f < fields; ++f) {
                // Random bytes may contain newlines, so one damaged field can shift every later
                // line to another place in its record.
                if (below(20) == 0)
                    text += random_bytes(60);
                else if (f == 1 && move_second)
                    text += WORDS[below(std::size(WORDS))];
                else
                    text += number_line(key_line);
                // Up to 2999 copies of one digit lengthen the line just written, giving overlong
                // lines and numbers far beyond 64 bits.
                if (below(30) == 0) text += std::string(below(3000), static_cast<char>('0' + below(10)));
                text += below(15) == 0 ? "\r\n" : "\n";
            }
        }
        // The + 1 lets the cut fall at the very end, and keeps the argument of below positive when
        // the text is empty.
        if (below(2) == 0) text.resize(below(static_cast<int>(text.size()) + 1));
        return text;
    }
    std::string source_lines(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            // Entries of WORDS may be empty, blank or hold a space themselves, so a line can have
            // fewer or more than two words.
            text += below(10) == 0
                        ? random_bytes(80)
                        : std::string(WORDS[below(std::size(WORDS))]) + " " + WORDS[below(std::size(WORDS))];
            text += "\n";
        }
        return text;
    }

   private:
    std::mt19937 rng_;
};

// Rows are ten cells apart and only last digits 1 to 8 are on the board: 28 is a square, 29 and 30
// are border.
bool playing_square(int sq) { return sq >= 21 && sq <= 98 && sq % 10 >= 1 && sq % 10 <= 8; }

class BookFuzzTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { fill_zobrist(); }
    void SetUp() override { book_enter_scratch_dir(); }
    void TearDown() override { book_leave_scratch_dir(); }
};

TEST_F(BookFuzzTest, BookLookUpSurvivesDamagedFiles) {
    Generator gen(20261215);
    int answered = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        rec.engine_colour = gen.below(2);
        rec.new_game_setup();
        rec.rebuild_piece_lists();
        rec.compute_keys();
        // Book files hold the low 32 bits of the key as a signed decimal, so this must follow
        // compute_keys or no record could match by design.
        const std::string key_line = std::to_string(static_cast<int32_t>(rec.hash_key));
        const std::string book =
            gen.below(4) == 0 ? gen.random_bytes(5000) : gen.records(key_line, 3, 1 + gen.below(40), true);
        book_write_file(rec.engine_colour ? "tessbook.b" : "tessbook.w", book);

        int before[BOARD_CELLS];
        std::copy(rec.board, rec.board + BOARD_CELLS, before);
        // Starting from 2 tells the outcomes apart: a hit leaves 2, a miss leaves 1. The -1
        // squares fail the check below if an answer comes back without a move being stored.
        rec.book_countdown = 2;
        rec.best_from = rec.best_to = -1;
        const int answer = rec.book_probe_seeded(rec, static_cast<unsigned>(round), rec.move_number,
                                                 rec.best_from, rec.best_to);

        ASSERT_TRUE(std::equal(rec.board, rec.board + BOARD_CELLS, before)) << "round " << round;
        if (answer == 1) {
            ++answered;
            EXPECT_EQ(rec.book_countdown, 2) << round;
            // Two real squares, an engine castle, or the marker of an unreadable move (128, 128):
            // nothing the caller could index the board with outside the array.
            const bool squares = playing_square(rec.best_from) && playing_square(rec.best_to);
            const bool castle = rec.best_from == rec.best_to && rec.best_from >= 128 && rec.best_from <= 132;
            EXPECT_TRUE(squares || castle) << round << ": " << rec.best_from << "," << rec.best_to;
        } else {
            EXPECT_EQ(answer, 0) << round;
            EXPECT_EQ(rec.book_countdown, 1) << round;
        }
    }
    // The generator must reach the matching path often enough to mean something.
    EXPECT_GT(answered, ROUNDS / 10);
}

TEST_F(BookFuzzTest, CompilerSurvivesDamagedSourceLines) {
    Generator gen(777);
    for (int round = 0; round < ROUNDS; ++round) {
        rec.engine_colour = gen.below(2);
        rec.new_game_setup();
        int before[BOARD_CELLS];
        std::copy(rec.board, rec.board + BOARD_CELLS, before);
        // An existing compiled book is left alone by compile_book, so without these removals later
        // rounds would compile nothing.
        std::remove("book.w");
        std::remove("book.b");
        book_write_file("book.txt",
                        gen.below(3) == 0 ? gen.random_bytes(3000) : gen.source_lines(1 + gen.below(30)));
        rec.compile_book(rec);
        ASSERT_TRUE(book_file_exists(rec.engine_colour ? "book.b" : "book.w")) << round;
        for (int cell = 0; cell < BOARD_CELLS; ++cell) {
            // Compiling plays the moves on this same board, so playing squares may change; the
            // cells around them may not.
            if (!playing_square(cell)) {
                ASSERT_EQ(rec.board[cell], before[cell]) << "round " << round << " cell " << cell;
            }
        }
    }
}

TEST_F(BookFuzzTest, LearnLoadSurvivesDamagedFilesAndSavesWhatItRead) {
    Generator gen(4242);
    for (int round = 0; round < ROUNDS / 5; ++round) {
        rec.engine_colour = 0;
        // The key line is drawn once per file, so about a quarter of its well-formed number fields
        // repeat one value.
        const std::string text = gen.below(3) == 0
                                     ? gen.random_bytes(20000)
                                     : gen.records(gen.number_line("5"), 5, 1 + gen.below(9000), false);
        book_write_file("learn.w", text);
        rec.load_learn_table(rec.engine_colour);
        for (int i = 0; i < LEARN_ENTRIES; ++i) {
            ASSERT_GE(rec.learn->learn_score[i], -9000) << round << " " << i;
            ASSERT_LE(rec.learn->learn_score[i], 9000) << round << " " << i;
            ASSERT_GE(rec.learn->learn_key[i], INT32_MIN);
            ASSERT_LE(rec.learn->learn_key[i], INT32_MAX);
        }
        // What was read saves as a well-formed file that reads back the same.
        rec.save_learn_table(rec.engine_colour);
        const std::string saved = book_read_file("learn.w");
        // The whole table is written at five lines an entry, however short the damaged input was.
        EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 5 * LEARN_ENTRIES);
        // The second save is compared with the first, not with the damaged text, which loading may
        // have clamped or dropped in part.
        rec.load_learn_table(rec.engine_colour);
        rec.save_learn_table(rec.engine_colour);
        EXPECT_EQ(book_read_file("learn.w"), saved) << round;
    }
}

}  // namespace

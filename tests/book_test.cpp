// Opening-book look-up, its move and number reading, and the compiler of "book.txt".
#include "book/book.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "book/text.h"
#include "driver/driver.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "support/book_scratch.h"
#include "support/position_fixture.h"
#include "support/record.h"

namespace {

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

int sq(const char* coords) { return rec.square_from_coordinates(coords[0], coords[1]); }

// Key line of the position on the board, as book files write it.
std::string key32() {
    rec.compute_keys();
    return std::to_string(static_cast<int32_t>(rec.hash_key));
}
std::string key32_of(const char* placement, int colour) {
    set_position(placement, colour);
    return key32();
}
std::string key64_of(const char* placement, int colour) {
    set_position(placement, colour);
    return std::to_string(static_cast<int64_t>(rec.hash_key));
}

// The real game start for `colour`: initial position, lists and keys.
void start_game(int colour) {
    rec.engine_colour = colour;
    rec.new_game_setup();
    rec.rebuild_piece_lists();
    rec.compute_keys();
}

class BookTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { fill_zobrist(); }
    void SetUp() override {
        book_enter_scratch_dir();
        start_game(0);
        rec.book_countdown = 2;
        rec.move_number = 1;
        rec.last_book_move_number = 0;
        rec.best_from = rec.best_to = 0;
    }
    void TearDown() override { book_leave_scratch_dir(); }
};

TEST(BookText, LenientNumbers) {
    struct Case {
        const char* text;
        int64_t value;
    } cases[] = {
        {"42", 42},
        {"  -17x", -17},
        {"+5", 5},
        {"\t7\r", 7},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 3", 0},
        {"12 34", 12},
        {"-2147483648", INT32_MIN},
        {"99999999999999999999999999", LENIENT_NUMBER_LIMIT},
        {"-99999999999999999999999999", -LENIENT_NUMBER_LIMIT},
    };
    for (const Case& c : cases) EXPECT_EQ(read_lenient_number(c.text), c.value) << "'" << c.text << "'";
}

TEST(BookText, MoveWords) {
    struct Case {
        int colour;
        const char* text;
        bool ok;
        const char* squares;  // "e2e4" for a coordinate move; nullptr for a castle or a non-move
        int code;             // the parser's castle code 1..4, or 0
        int promotion;
    } cases[] = {
        {0, "e2e4", true, "e2e4", 0, OPPONENT_QUEEN},
        {1, "  e7e5 rest", true, "e7e5", 0, OPPONENT_QUEEN},
        {0, "e7e8n", true, "e7e8", 0, OPPONENT_KNIGHT},
        {0, "e7e8R", true, "e7e8", 0, OPPONENT_ROOK},
        {0, "e7e8q", true, "e7e8", 0, OPPONENT_QUEEN},
        {0, "e7e8 n", true, "e7e8", 0, OPPONENT_QUEEN},
        {0, "O-O", true, nullptr, 1, 0},
        {0, "o-o\r", true, nullptr, 1, 0},
        {0, "OO", true, nullptr, 1, 0},
        {0, "O-O-O", true, nullptr, 2, 0},
        {0, "ooo", true, nullptr, 2, 0},
        {1, "O-O", true, nullptr, 3, 0},
        {1, "O-O-O", true, nullptr, 4, 0},
        {0, "O-O+", false, nullptr, 0, 0},  // the whole word must be the castle
        {0, "quit", false, nullptr, 0, 0},  // commands are not moves in a file
        {0, "new", false, nullptr, 0, 0},
        {0, "e2e", false, nullptr, 0, 0},
        {0, "i2e4", false, nullptr, 0, 0},
        {0, "e9e4", false, nullptr, 0, 0},
        {0, "", false, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        rec.engine_colour = c.colour;
        int from = -1, to = -1, promotion = -1;
        EXPECT_EQ(rec.parse_book_move(rec, c.text, from, to, promotion), c.ok) << c.text;
        const int want_from = c.squares ? sq(c.squares) : c.code;
        const int want_to = c.squares ? sq(c.squares + 2) : c.code;
        EXPECT_EQ(from, want_from) << c.text;
        EXPECT_EQ(to, want_to) << c.text;
        if (c.squares) {
            EXPECT_EQ(promotion, c.promotion) << c.text;
        }
    }
    rec.engine_colour = 0;
}

TEST_F(BookTest, WhiteBookAnswersTheInitialPosition) {
    book_write_file("tessbook.w", "12345\nd2d4\n9\n" + key32() + "\ne2e4\n5\n");
    rec.move_number = 7;
    ASSERT_EQ(rec.book_probe_seeded(rec, 1, rec.move_number, rec.best_from, rec.best_to), 1);
    EXPECT_EQ(rec.best_from, 35);  // e2
    EXPECT_EQ(rec.best_to, 55);    // e4
    EXPECT_EQ(rec.last_book_move_number, 7);
    EXPECT_EQ(rec.book_countdown, 2);  // a hit costs nothing
}

TEST_F(BookTest, BlackBookUsesKeysOfTheTurnedBoard) {
    const char* after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
    const std::string black_key = key32_of(after_e4, 1);
    const std::string white_key = key32_of(after_e4, 0);
    ASSERT_NE(black_key, white_key);

    // The game's own route to the position: black's set-up, then white's e2e4 applied.
    auto play_e4_as_black = [] {
        start_game(1);
        rec.apply_game_move(sq("e2"), sq("e4"), rec.promotion_piece);
    };

    book_write_file("tessbook.b", black_key + "\ne7e5\n3\n");
    play_e4_as_black();
    ASSERT_EQ(rec.book_probe_seeded(rec, 5, rec.move_number, rec.best_from, rec.best_to), 1);
    EXPECT_EQ(rec.best_from, 34);  // e7 seen from black
    EXPECT_EQ(rec.best_to, 54);
    // A book keyed for the engine playing white does not know this position.
    book_write_file("tessbook.b", white_key + "\ne7e5\n3\n");
    play_e4_as_black();
    EXPECT_EQ(rec.book_probe_seeded(rec, 5, rec.move_number, rec.best_from, rec.best_to), 0);
    EXPECT_EQ(rec.book_countdown, 1);
}

TEST_F(BookTest, TotalWeightBelowThreeIsAMiss) {
    struct Case {
        const char* weights;  // weight lines of records for the initial position, e2e4 each
        int answer;
        int countdown_after;
    } cases[] = {
        {"2", 0, 1},   {"3", 1, 2},   {"0", 0, 1},   {"-5", 0, 1},     {" +3xyz", 1, 2},
        {"two", 0, 1}, {"1,1", 0, 1}, {"1,2", 1, 2}, {"2,-4,1", 1, 2},
    };
    for (const Case& c : cases) {
        std::string book;
        std::string weights = c.weights;
        for (size_t start = 0; start <= weights.size();) {
            size_t comma = weights.find(',', start);
            if (comma == std::string::npos) comma = weights.size();
            book += key32() + "\ne2e4\n" + weights.substr(start, comma - start) + "\n";
            start = comma + 1;
        }
        book_write_file("tessbook.w", book);
        for (unsigned seed = 0; seed < 20; ++seed) {
            rec.book_countdown = 2;
            rec.best_from = rec.best_to = 0;
            EXPECT_EQ(rec.book_probe_seeded(rec, seed, rec.move_number, rec.best_from, rec.best_to), c.answer)
                << c.weights;
            EXPECT_EQ(rec.book_countdown, c.countdown_after) << c.weights;
            if (c.answer) {
                EXPECT_EQ(rec.best_from * 1000 + rec.best_to, 35055) << c.weights;
            }
        }
    }
}

TEST_F(BookTest, MovesAreDrawnInProportionToTheirWeights) {
    book_write_file("tessbook.w", key32() + "\nd2d4\n1\n" + key32() + "\ne2e4\n3\n");
    int first = 0;
    constexpr int SEEDS = 2000;
    for (unsigned seed = 0; seed < SEEDS; ++seed) {
        rec.book_random_seed(seed);
        const bool expect_first = rec.book_random() % 4 == 0;  // candidates: d2d4, e2e4, e2e4, e2e4
        ASSERT_EQ(rec.book_probe_seeded(rec, seed, rec.move_number, rec.best_from, rec.best_to), 1);
        EXPECT_EQ(rec.best_from, expect_first ? sq("d2") : sq("e2")) << seed;
        first += rec.best_from == sq("d2");
    }
    EXPECT_GT(first, SEEDS / 4 - 100);
    EXPECT_LT(first, SEEDS / 4 + 100);
}

TEST_F(BookTest, RandomValuesStayInFifteenBits) {
    rec.book_random_seed(32760);
    bool high_bit_seen = false;
    for (int i = 0; i < 10000; ++i) {
        const int r = rec.book_random();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        high_bit_seen |= r >= 16384;
    }
    EXPECT_TRUE(high_bit_seen);
}

TEST_F(BookTest, TwoMissesUseUpTheBookAndAMissingFileEndsItAtOnce) {
    book_write_file("tessbook.w", key32() + "\ne2e4\n2\n");
    EXPECT_EQ(rec.book_probe_seeded(rec, 1, rec.move_number, rec.best_from, rec.best_to), 0);
    EXPECT_EQ(rec.book_countdown, 1);
    EXPECT_EQ(rec.book_probe_seeded(rec, 2, rec.move_number, rec.best_from, rec.best_to), 0);
    EXPECT_EQ(rec.book_countdown, 0);

    rec.book_countdown = 2;
    std::remove("tessbook.w");
    book_write_file("tessbook.b", key32() + "\ne2e4\n5\n");  // the other colour's book is not read
    EXPECT_EQ(rec.book_probe_seeded(rec, 1, rec.move_number, rec.best_from, rec.best_to), 0);
    EXPECT_EQ(rec.book_countdown, 0);
}

TEST_F(BookTest, KeysCompareAsSignedThirtyTwoBitNumbers) {
    // Find a position whose key has bit 31 set: then the signed and unsigned decimals differ.
    const char* moves[] = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3",
                           "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4"};
    bool found = false;
    for (const char* m : moves) {
        start_game(0);
        rec.apply_game_move(sq(m), sq(m + 2), rec.promotion_piece);
        rec.compute_keys();
        if (rec.hash_key & 0x80000000u) {
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found);
    const uint32_t low = static_cast<uint32_t>(rec.hash_key);
    book_write_file("tessbook.w", std::to_string(low) + "\ne7e5\n5\n");
    EXPECT_EQ(rec.book_probe_seeded(rec, 1, rec.move_number, rec.best_from, rec.best_to), 0);
    book_write_file("tessbook.w", std::to_string(static_cast<int32_t>(low)) + "\ne7e5\n5\n");
    rec.book_countdown = 2;
    EXPECT_EQ(rec.book_probe_seeded(rec, 1, rec.move_number, rec.best_from, rec.best_to), 1);
    // The whole 64-bit key is no key line either: it only agrees with the low bits by chance.
    book_write_file("tessbook.w", std::to_string(static_cast<int64_t>(rec.hash_key)) + "\ne7e5\n5\n");
    EXPECT_EQ(rec.book_probe_seeded(rec, 1, rec.move_number, rec.best_from, rec.best_to),
              static_cast<int64_t>(rec.hash_key) == static_cast<int32_t>(low));
}

TEST_F(BookTest, CastleWordsBecomeEngineCastles) {
    struct Case {
        int colour;
        const char* move;
        int from, to;
    } cases[] = {
        {0, "O-O", 129, 129},
        {0, "O-O-O", 130, 130},
        {0, "oo", 129, 129},
        {1, "O-O", 131, 131},
        {1, "o-o-o", 132, 132},
        {0, "e1g1", 25, 27},    // the king's squares stay a plain move, as the game's
                                // parser reads them
        {0, "quit", 128, 128},  // a command in a file is no command: an unreadable move
    };
    for (const Case& c : cases) {
        start_game(c.colour);
        book_write_file(c.colour ? "tessbook.b" : "tessbook.w", key32() + "\n" + c.move + "\n4\n");
        rec.book_countdown = 2;
        ASSERT_EQ(rec.book_probe_seeded(rec, 3, rec.move_number, rec.best_from, rec.best_to), 1) << c.move;
        EXPECT_EQ(rec.best_from, c.from) << c.move;
        EXPECT_EQ(rec.best_to, c.to) << c.move;
    }
}

TEST_F(BookTest, RecordCutShortByTheEndOfTheFileIsDropped) {
    // Read as a repeat of the last line, the cut record would get weight 7 and an unreadable move.
    book_write_file("tessbook.w", key32() + "\ne2e4\n2\n" + key32() + "\n7\n");
    EXPECT_EQ(rec.book_probe_seeded(rec, 1, rec.move_number, rec.best_from, rec.best_to), 0);
    EXPECT_EQ(rec.book_countdown, 1);
    book_write_file("tessbook.w", key32() + "\ne2e4\n3\n" + key32());
    EXPECT_EQ(rec.book_probe_seeded(rec, 1, rec.move_number, rec.best_from, rec.best_to), 1);
    EXPECT_EQ(rec.best_from, 35);
}

TEST_F(BookTest, LongLinesAreCutWithoutShiftingTheRecords) {
    const std::string tail(5000, 'x');
    book_write_file("tessbook.w", key32() + tail + "\ne2e4" + tail + "\n3" + tail + "\n");
    ASSERT_EQ(rec.book_probe_seeded(rec, 1, rec.move_number, rec.best_from, rec.best_to), 1);
    EXPECT_EQ(rec.best_from, 35);
    EXPECT_EQ(rec.best_to, 55);
}

TEST_F(BookTest, HugeWeightsFillTheCandidateListAndStop) {
    book_write_file("tessbook.w", key32() + "\ne2e4\n99999999999999999999999\n" + key32() + "\nd2d4\n5\n" +
                                      "99999999999999999999\nc2c4\n5\n");
    for (unsigned seed = 0; seed < 50; ++seed) {
        ASSERT_EQ(rec.book_probe_seeded(rec, seed, rec.move_number, rec.best_from, rec.best_to), 1);
        EXPECT_EQ(rec.best_from, 35) << seed;  // the list is full before d2d4 is read
    }
}

// Compiled book written for the lines below; every key is taken from the position set up
// independently from its placement.
const char* SOURCE_LINES =
    "e2e4 e7e5\n"
    "g1f3   g8f6\n"
    "f1c4 f8c5\n"
    "O-O O-O\n"
    "d2d3 d7d6\n"
    "!\n"
    "d2d4 d7d5 ; closed game\n";

TEST_F(BookTest, CompilesTheWhiteBook) {
    const std::string expected =
        key32_of(INITIAL, 0) + "\ne2e4\n" + key32_of("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR", 0) +
        "\ng1f3\n" + key32_of("rnbqkb1r/pppp1ppp/5n2/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R", 0) + "\nf1c4\n" +
        key32_of("rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R", 0) + "\nO-O\n" +
        key32_of("rnbq1rk1/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1", 0) + "\nd2d3\n" +
        key32_of(INITIAL, 0) + "\nd2d4\n";
    start_game(0);
    book_write_file("book.txt", SOURCE_LINES);
    rec.compile_book(rec);
    EXPECT_EQ(book_read_file("book.w"), expected);
    EXPECT_FALSE(book_file_exists("book.b"));
}

TEST_F(BookTest, CompilesTheBlackBook) {
    const std::string expected =
        key64_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", 1) + "\ne7e5\n" +
        key64_of("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R", 1) + "\ng8f6\n" +
        key64_of("rnbqkb1r/pppp1ppp/5n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R", 1) + "\nf8c5\n" +
        key64_of("rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1", 1) + "\nO-O\n" +
        key64_of("rnbq1rk1/pppp1ppp/5n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1", 1) + "\nd7d6\n" +
        key64_of("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR", 1) + "\nd7d5 ; closed game\n";
    start_game(1);
    book_write_file("book.txt", SOURCE_LINES);
    rec.compile_book(rec);
    EXPECT_EQ(book_read_file("book.b"), expected);
    EXPECT_FALSE(book_file_exists("book.w"));
}

TEST_F(BookTest, BlackBookLinesWithoutAReplyWriteNoRecord) {
    // An empty line, a white move alone (still played: the next line goes on from it), then a
    // whole line: the compiled book stays a run of whole two-line records.
    const std::string expected = key64_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", 1) + "\ne7e5\n" +
                                 key64_of("rnbqkbnr/pppp1ppp/8/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R", 1) +
                                 "\nd7d5\n";
    for (const char* source : {"e2e4 e7e5\n\ng1f3\nd2d4 d7d5\n", "e2e4 e7e5\n \ng1f3   \nd2d4 d7d5\n"}) {
        std::remove("book.b");
        start_game(1);
        book_write_file("book.txt", source);
        rec.compile_book(rec);
        EXPECT_EQ(book_read_file("book.b"), expected) << source;
    }
}

TEST_F(BookTest, CarriageReturnsEndingSourceLinesChangeNothing) {
    // The same lines written with CR LF compile to the same books, byte for byte.
    std::string crlf;
    for (const char* c = SOURCE_LINES; *c != '\0'; ++c)
        crlf += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    crlf += "e2e4\r\n";  // a one-word line ending in CR has no reply either
    for (int colour : {0, 1}) {
        const char* name = colour == 1 ? "book.b" : "book.w";
        start_game(colour);
        book_write_file("book.txt", std::string(SOURCE_LINES) + "e2e4\n");
        rec.compile_book(rec);
        const std::string plain = book_read_file(name);
        std::remove(name);
        start_game(colour);
        book_write_file("book.txt", crlf);
        rec.compile_book(rec);
        EXPECT_EQ(book_read_file(name), plain) << name;
        std::remove(name);
    }
}

TEST_F(BookTest, CarriageReturnsEndingBookLinesAreDropped) {
    // Exactly one CR before the line end goes; a CR inside a line, a second one or one on a line
    // cut for length stays.
    book_write_file("lines.txt",
                    "e2e4\r\nab\r\r\n\r\nx\ry\n" + std::string(FILE_LINE_CHARS, 'z') + "\r\nlast\r");
    FILE* file = std::fopen("lines.txt", "r");
    ASSERT_NE(file, nullptr);
    char line[FILE_LINE_CHARS + 1];
    const std::string want[] = {"e2e4", "ab\r", "", "x\ry", std::string(FILE_LINE_CHARS, 'z'), "last"};
    for (const std::string& w : want) {
        ASSERT_TRUE(read_file_line(file, line));
        EXPECT_EQ(std::string(line), w);
    }
    EXPECT_FALSE(read_file_line(file, line));
    std::fclose(file);
}

TEST_F(BookTest, CompilesOnlyWhenTheCompiledBookIsMissing) {
    rec.compile_book(rec);  // no book.txt: nothing is created
    EXPECT_FALSE(book_file_exists("book.w"));

    // An output that cannot be created is silent and leaves no book behind.
    book_write_file("book.txt", SOURCE_LINES);
    ASSERT_EQ(mkdir("book.w.new", 0755), 0);
    rec.compile_book(rec);
    EXPECT_FALSE(book_file_exists("book.w"));
    ASSERT_EQ(rmdir("book.w.new"), 0);

    rec.compile_book(rec);
    EXPECT_TRUE(book_file_exists("book.w"));
    EXPECT_FALSE(book_file_exists("book.w.new"));

    book_write_file("book.w", "kept\n");
    rec.compile_book(rec);
    EXPECT_EQ(book_read_file("book.w"), "kept\n");
}

TEST_F(BookTest, CompilingJunkLinesNeverTouchesCellsOffTheBoard) {
    // Commands, unreadable words, castles without king or rook, a very long line.
    book_write_file("book.txt", "quit now\nnew game\nz9z9 a0a0\nO-O O-O-O\nO-O-O O-O\n" +
                                    std::string(3000, 'e') + "\n\n e2e4\n!\ne1e2 e8e7\nO-O O-O\n");
    int before[BOARD_CELLS];
    std::copy(rec.board, rec.board + BOARD_CELLS, before);
    rec.compile_book(rec);  // must neither end the process nor restart the game
    ASSERT_TRUE(book_file_exists("book.w"));
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        const bool playing = cell >= FIRST_SQUARE && cell <= LAST_SQUARE && cell % 10 >= 1 && cell % 10 <= 8;
        if (!playing) {
            EXPECT_EQ(rec.board[cell], before[cell]) << cell;
        }
    }
    // The king walked to e2 before the last castle, which is then skipped: the rook stays home.
    // Black's castle needs no such test: it writes its own back row.
    EXPECT_EQ(rec.board[sq("e2")], ENGINE_KING);
    EXPECT_EQ(rec.board[sq("h1")], ENGINE_ROOK);
    EXPECT_EQ(rec.board[sq("g8")], OPPONENT_KING);
}

}  // namespace

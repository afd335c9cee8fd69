// Polyglot books: the key of published positions, the move coding, the choice among entries, and
// reading the committed fixture books (small-book.bin, made by data/make_small_book.py with
// python-chess; lasker-trap.bin from python-chess's test data). Expected keys and moves come from
// the format's published examples and from python-chess, never from this engine.
#include "book/polyglot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "book/book.h"
#include "game/game.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/position.h"
#include "support/book_scratch.h"
#include "support/record.h"

namespace {

std::string fixture(const char* name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string fixture_path(const char* name) { return std::string(TEST_DATA_DIR) + "/" + name; }

struct KeyCase {
    const char* fen;
    uint64_t key;
};

// The format's published test positions (the moves from the start are in the comments).
const KeyCase PUBLISHED[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},    // e4
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},  // e4 d5
    {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},    // e4 d5 e5
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},  // ... f5
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL},     // ... Ke2
    {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ULL},      // ... Kf7
    {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
     0x3c8123ea7b067637ULL},  // a4 b5 h4 b4 c4
    {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ULL},  // ... bxc3 Ra3
    // A pawn beside the one that stepped counts even when taking would leave its king in check
    // (python-chess's key for the same position).
    {"8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1", 0x29635ddc07443490ULL},
    {"8/8/8/8/k2pP2R/8/8/4K3 b - - 0 1", 0xe65218020d997619ULL},
};

class Polyglot : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { fill_zobrist(); }
    void SetUp() override {
        rec.start_new_game(WHITE);
        rec.polyglot_close();
        rec.polyglot_best_move = false;
    }
    void TearDown() override { rec.polyglot_close(); }
    void set_up(const char* fen) { ASSERT_EQ(rec.set_up_position(fen), nullptr) << fen; }
    uint64_t key_now() { return polyglot_key(rec.polyglot_position_now(rec)); }
};

TEST_F(Polyglot, PublishedPositionsHaveTheirKeysWhicheverSideTheEngineTakes) {
    for (const KeyCase& c : PUBLISHED) {
        set_up(c.fen);
        for (const int colour : {WHITE, BLACK}) {
            rec.engine_plays(colour);
            EXPECT_EQ(key_now(), c.key) << c.fen << " engine " << colour;
        }
    }
}

TEST_F(Polyglot, KeysFollowTheMovesPlayed) {
    // The published lines played move by move: the game's en-passant square and castling rights
    // after each move give the same keys as the FENs.
    const std::vector<std::pair<std::vector<const char*>, uint64_t>> lines = {
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00fdd303c946bdd9ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3c8123ea7b067637ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5c3f9b829b279560ULL},
    };
    for (const auto& [moves, key] : lines) {
        set_up(PUBLISHED[0].fen);
        for (const char* move : moves) ASSERT_TRUE(rec.play_move(move)) << move;
        EXPECT_EQ(key_now(), key) << moves.back();
    }
    set_up("8/8/8/8/k2p3R/8/4P3/4K3 w - - 0 1");
    ASSERT_TRUE(rec.play_move("e2e4"));
    EXPECT_EQ(key_now(), 0x29635ddc07443490ULL);
}

TEST_F(Polyglot, MoveTextWritesCastlesAsTheKingsStepAndKeepsPromotions) {
    struct Case {
        const char* fen;
        const char* raw;  // the move as the format stores it
        const char* text;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", "e8c8"},
        // A king that is not on its home square moves as it says.
        {"4k3/8/8/8/8/8/8/R2K3R w - - 0 1", "d1a1", "d1a1"},
        {"8/P6k/8/8/8/8/7K/8 w - - 0 1", "a7a8q", "a7a8q"},
        {"8/P6k/8/8/8/8/7K/8 w - - 0 1", "a7a8n", "a7a8n"},
        {PUBLISHED[0].fen, "g1f3", "g1f3"},
    };
    for (const Case& c : cases) {
        set_up(c.fen);
        const int promotion =
            c.raw[4] == '\0' ? 0 : static_cast<int>(std::strchr(" nbrq", c.raw[4]) - " nbrq");
        const int move = (c.raw[2] - 'a') | (c.raw[3] - '1') << 3 | (c.raw[0] - 'a') << 6 |
                         (c.raw[1] - '1') << 9 | promotion << 12;
        char text[6];
        polyglot_move_text(static_cast<uint16_t>(move), rec.polyglot_position_now(rec), text);
        EXPECT_STREQ(text, c.text) << c.fen << " " << c.raw;
    }
}

TEST_F(Polyglot, EngineMovesAreTheRootListsAndUnderPromotionsAreNone) {
    // The engine's castle codes in both orientations; a queen promotion as a plain move; no knight.
    set_up("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    rec.engine_plays(WHITE);
    int from = 0, to = 0;
    ASSERT_TRUE(rec.polyglot_engine_move(rec, 4 << 6 | 7, rec.polyglot_position_now(rec), from, to));  // e1h1
    EXPECT_EQ(from, CASTLE_WHITE_KING_SIDE);
    EXPECT_EQ(to, CASTLE_WHITE_KING_SIDE);
    set_up("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    rec.engine_plays(BLACK);
    ASSERT_TRUE(
        rec.polyglot_engine_move(rec, (4 + 56) << 6 | 56, rec.polyglot_position_now(rec), from, to));  // e8a8
    EXPECT_EQ(from, CASTLE_BLACK_QUEEN_SIDE);
    EXPECT_STREQ(rec.move_text_with_promotion(from, to), "e8c8");

    set_up("8/P6k/8/8/8/8/7K/8 w - - 0 1");
    rec.engine_plays(WHITE);
    const int a7a8 = 0 | 7 << 3 | 0 << 6 | 6 << 9;
    ASSERT_TRUE(rec.polyglot_engine_move(rec, static_cast<uint16_t>(a7a8 | 4 << 12),
                                         rec.polyglot_position_now(rec), from, to));
    EXPECT_EQ(from, rec.square_from_coordinates('a', '7'));
    EXPECT_EQ(to, rec.square_from_coordinates('a', '8'));
    EXPECT_STREQ(rec.move_text_with_promotion(from, to), "a7a8q");
    EXPECT_FALSE(rec.polyglot_engine_move(rec, static_cast<uint16_t>(a7a8 | 1 << 12),
                                          rec.polyglot_position_now(rec), from, to));
    EXPECT_FALSE(
        rec.polyglot_engine_move(rec, static_cast<uint16_t>(a7a8), rec.polyglot_position_now(rec), from, to));
}

TEST(PolyglotChoice, WeightsDecideAndWeightZeroNeverPlays) {
    const PolyglotEntry entries[] = {
        {1, 10, 0, 0}, {1, 11, 3, 0}, {1, 12, 0, 0}, {1, 13, 5, 0}, {1, 14, 5, 0}};
    // Every draw below the total weight, once: each entry is chosen as often as its weight.
    std::map<int, int> chosen;
    for (uint64_t draw = 0; draw < 13; ++draw) ++chosen[choose_polyglot_entry(entries, 5, false, draw)];
    EXPECT_EQ(chosen, (std::map<int, int>{{1, 3}, {3, 5}, {4, 5}}));
    // Draws beyond the total wrap around.
    EXPECT_EQ(choose_polyglot_entry(entries, 5, false, 13 * 1000 + 3),
              choose_polyglot_entry(entries, 5, false, 3));
    // The heaviest, the first of equals.
    EXPECT_EQ(choose_polyglot_entry(entries, 5, true, 7), 3);
    // Nothing of weight: nothing to play.
    EXPECT_EQ(choose_polyglot_entry(entries, 1, false, 0), -1);
    EXPECT_EQ(choose_polyglot_entry(entries, 1, true, 0), -1);
    EXPECT_EQ(choose_polyglot_entry(entries, 0, false, 0), -1);
}

// Reading the books.

TEST_F(Polyglot, TheSmallBookGivesEachPositionsEntriesInFileOrder) {
    ASSERT_EQ(rec.polyglot_open(fixture_path("small-book.bin").c_str()), nullptr);
    ASSERT_NE(rec.polyglot_path(), nullptr);
    struct Case {
        const char* fen;
        std::vector<std::pair<std::string, int>> entries;  // python-chess's find_all, weight 0 included
    };
    const std::vector<Case> cases = {
        {PUBLISHED[0].fen, {{"e1e2", 100}, {"e2e4", 30}, {"d2d4", 10}, {"g1f3", 0}}},
        {"r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", {{"e1g1", 5}}},
        {"rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", {{"e5d6", 3}}},
        {"r3kbnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/R3KBNR b KQkq - 5 5", {{"e8c8", 1}, {"e7e6", 1}}},
        {"8/P6k/8/8/8/8/7K/8 w - - 0 1", {{"a7a8n", 5}, {"a7a8q", 1}}},
        // Without the en-passant file the key is another, which the book does not hold.
        {"rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3", {}},
    };
    for (const Case& c : cases) {
        set_up(c.fen);
        const PolyglotPosition p = rec.polyglot_position_now(rec);
        PolyglotEntry found[POLYGLOT_MAX_ENTRIES];
        const int n = rec.polyglot_find(polyglot_key(p), found);
        std::vector<std::pair<std::string, int>> got;
        for (int i = 0; i < n; ++i) {
            char text[6];
            polyglot_move_text(found[i].move, p, text);
            got.emplace_back(text, found[i].weight);
        }
        EXPECT_EQ(got, c.entries) << c.fen;
    }
}

TEST_F(Polyglot, TheLaskerTrapBookFollowsItsLine) {
    // python-chess's dump of the book: after each of white's moves, black's one reply.
    ASSERT_EQ(rec.polyglot_open(fixture_path("lasker-trap.bin").c_str()), nullptr);
    const char* white[] = {"d2d4", "c2c4", "d4e5", "e2e3", "c1d2", "d2b4", "e1e2"};
    const char* black[] = {"d7d5", "e7e5", "d5d4", "f8b4", "d4e3", "e3f2", "f2g1n"};
    set_up(PUBLISHED[0].fen);
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(rec.play_move(white[i])) << white[i];
        const PolyglotPosition p = rec.polyglot_position_now(rec);
        PolyglotEntry found[POLYGLOT_MAX_ENTRIES];
        ASSERT_EQ(rec.polyglot_find(polyglot_key(p), found), 1) << "after " << white[i];
        char text[6];
        polyglot_move_text(found[0].move, p, text);
        EXPECT_STREQ(text, black[i]);
        EXPECT_EQ(found[0].weight, 2);
        if (i < 6) {
            ASSERT_TRUE(rec.play_move(black[i]));
        }
    }
}

// The engine's legality test, to stand in for the root list.
bool legal_here(int from, int to) {
    if (!rec.play_move(rec.move_text_with_promotion(from, to))) return false;
    rec.take_back_move();
    return true;
}

std::vector<std::string> remarks;
void keep_remark(const char* text) { remarks.emplace_back(text); }

TEST_F(Polyglot, TheProbePlaysOnlyLegalMovesTheEngineCanMake) {
    ASSERT_EQ(rec.polyglot_open(fixture_path("small-book.bin").c_str()), nullptr);
    // Start position: the illegal heaviest entry and the weight-0 entry never come out.
    set_up(PUBLISHED[0].fen);
    rec.engine_plays(WHITE);
    std::map<std::string, int> drawn;
    for (int i = 0; i < 400; ++i) {
        rec.best_from = rec.best_to = 0;
        ASSERT_TRUE(
            rec.polyglot_probe(rec, legal_here, keep_remark, rec.move_number, rec.best_from, rec.best_to));
        ++drawn[rec.move_text_with_promotion(rec.best_from, rec.best_to)];
    }
    ASSERT_EQ(drawn.size(), 2u);
    // Weights 30 and 10: about three quarters e2e4 (far outside chance if it were not).
    EXPECT_GT(drawn["e2e4"], 250);
    EXPECT_GT(drawn["d2d4"], 50);
    rec.polyglot_best_move = true;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(
            rec.polyglot_probe(rec, legal_here, keep_remark, rec.move_number, rec.best_from, rec.best_to));
        EXPECT_STREQ(rec.move_text_with_promotion(rec.best_from, rec.best_to), "e2e4");
    }

    // The heaviest entry an under-promotion: the queen's is the one the engine can play.
    set_up("8/P6k/8/8/8/8/7K/8 w - - 0 1");
    rec.engine_plays(WHITE);
    ASSERT_TRUE(
        rec.polyglot_probe(rec, legal_here, keep_remark, rec.move_number, rec.best_from, rec.best_to));
    EXPECT_STREQ(rec.move_text_with_promotion(rec.best_from, rec.best_to), "a7a8q");

    // Castles by their codes, en passant as a plain move, from either side.
    set_up("r3kbnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/R3KBNR b KQkq - 5 5");
    rec.engine_plays(BLACK);
    ASSERT_TRUE(
        rec.polyglot_probe(rec, legal_here, keep_remark, rec.move_number, rec.best_from, rec.best_to));
    EXPECT_STREQ(rec.move_text_with_promotion(rec.best_from, rec.best_to), "e8c8");
    set_up("rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
    rec.engine_plays(WHITE);
    rec.last_book_move_number = -1;
    ASSERT_TRUE(
        rec.polyglot_probe(rec, legal_here, keep_remark, rec.move_number, rec.best_from, rec.best_to));
    EXPECT_STREQ(rec.move_text_with_promotion(rec.best_from, rec.best_to), "e5d6");
    EXPECT_EQ(rec.last_book_move_number, rec.move_number);

    // Unknown position, and a position whose only entries the engine rejects: no move.
    set_up("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(
        rec.polyglot_probe(rec, legal_here, keep_remark, rec.move_number, rec.best_from, rec.best_to));
    set_up(PUBLISHED[0].fen);
    EXPECT_FALSE(rec.polyglot_probe(
        rec, [](int, int) { return false; }, keep_remark, rec.move_number, rec.best_from, rec.best_to));
    EXPECT_TRUE(remarks.empty());
}

class PolyglotFiles : public Polyglot {
   protected:
    void SetUp() override {
        Polyglot::SetUp();
        book_enter_scratch_dir();
        remarks.clear();
    }
    void TearDown() override {
        Polyglot::TearDown();
        book_leave_scratch_dir();
    }
};

TEST_F(PolyglotFiles, FaultyBooksAreRefusedAndLeftAsTheyWere) {
    const std::string good = fixture("small-book.bin");
    ASSERT_EQ(good.size(), 10u * POLYGLOT_ENTRY_BYTES);
    std::string unsorted = good;
    unsorted.replace(0, POLYGLOT_ENTRY_BYTES, good, 9 * POLYGLOT_ENTRY_BYTES, POLYGLOT_ENTRY_BYTES);
    unsorted.replace(9 * POLYGLOT_ENTRY_BYTES, POLYGLOT_ENTRY_BYTES, good, 0, POLYGLOT_ENTRY_BYTES);
    const std::vector<std::pair<std::string, const char*>> books = {
        {good.substr(0, good.size() - 1), "is truncated (its size is not a whole number of 16-byte entries)"},
        {good.substr(0, 7), "is truncated (its size is not a whole number of 16-byte entries)"},
        {unsorted, "is not sorted by key"},
        {"", "holds no entries"},
    };
    for (const auto& [content, reason] : books) {
        book_write_file("book.bin", content);
        ASSERT_EQ(rec.polyglot_open(fixture_path("small-book.bin").c_str()), nullptr);
        const char* fault = rec.polyglot_open("book.bin");
        ASSERT_NE(fault, nullptr);
        EXPECT_STREQ(fault, reason);
        // Refused: no book in use at all, not even the one before.
        EXPECT_EQ(rec.polyglot_path(), nullptr);
        EXPECT_EQ(book_read_file("book.bin"), content);
    }
    EXPECT_STREQ(rec.polyglot_open("no-such-book.bin"), "cannot be opened");
    EXPECT_STREQ(rec.polyglot_open("."), "is not a file");
    EXPECT_FALSE(book_file_exists("no-such-book.bin"));
}

TEST_F(PolyglotFiles, ABookThatGoesAwayIsDroppedWithOneRemark) {
    book_write_file("book.bin", fixture("small-book.bin"));
    ASSERT_EQ(rec.polyglot_open("book.bin"), nullptr);
    set_up(PUBLISHED[0].fen);
    ASSERT_TRUE(
        rec.polyglot_probe(rec, legal_here, keep_remark, rec.move_number, rec.best_from, rec.best_to));
    std::remove("book.bin");
    EXPECT_FALSE(
        rec.polyglot_probe(rec, legal_here, keep_remark, rec.move_number, rec.best_from, rec.best_to));
    ASSERT_EQ(remarks.size(), 1u);
    EXPECT_EQ(remarks[0], "book book.bin cannot be read: searching without it");
    EXPECT_EQ(rec.polyglot_path(), nullptr);
    // Out of use: no more probing, no more remarks.
    PolyglotEntry found[POLYGLOT_MAX_ENTRIES];
    EXPECT_EQ(rec.polyglot_find(PUBLISHED[0].key, found), 0);
    EXPECT_FALSE(book_file_exists("book.bin"));
}

}  // namespace

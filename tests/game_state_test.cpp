// The game state shared by the protocol front-ends: FEN set-up (valid in both orientations, every
// kind of fault leaving the game untouched), fully checked moves, take-backs, game ends, and a
// search from a set-up position under search limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "control/control.h"
#include "driver/driver.h"
#include "game/game.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/types.h"
#include "search/search_thread.h"
#include "support/control_setup.h"
#include "support/record.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class GameState : public ::testing::TestWithParam<int> {
   protected:
    static void SetUpTestSuite() { fill_zobrist(); }
    // The engine plays the parameter's colour in a fresh game.
    void SetUp() override { rec.start_new_game(GetParam()); }
    void set_up(const char* fen) { ASSERT_EQ(rec.set_up_position(fen), nullptr) << fen; }
};

// Real-colour content of a square, as a FEN letter ('.' when empty), whatever the orientation.
char piece_at(const char* square) {
    const int code = rec.board[rec.square_from_coordinates(square[0], square[1])];
    if (code == EMPTY) return '.';
    static const char engine_letters[] = "rnbqkp";    // codes 9..14
    static const char opponent_letters[] = "prnbqk";  // codes 17..22
    const bool engine = is_engine_piece(code);
    const char lower = engine ? engine_letters[code - ENGINE_ROOK] : opponent_letters[code - OPPONENT_PAWN];
    const bool white = engine == (rec.engine_colour == 0);
    return white ? static_cast<char>(lower - 'a' + 'A') : lower;
}

// Depth-1 move counts of well-known test positions, in both orientations.
struct CountCase {
    const char* fen;
    int moves;
};
const CountCase COUNT_CASES[] = {
    {START, 20},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 6},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 6},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 44},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 46},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 26},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 26},
    // En passant counts, and is refused where it would bare the king along the rank.
    {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", 7},
    {"4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", 6},
    {"8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1", 6},
    // Nine queens: more moves than a whole-side list keeps.
    {"kn6/pp6/8/3Q1Q1Q/8/2Q1Q1Q1/8/3Q1Q1K w - - 0 1", 140},
};

TEST_P(GameState, LegalMoveCountsOfKnownPositions) {
    for (const CountCase& c : COUNT_CASES) {
        set_up(c.fen);
        EXPECT_EQ(rec.count_legal_moves(), c.moves) << c.fen;
    }
}

TEST_P(GameState, SetUpFillsEveryPartOfTheGame) {
    set_up("r3k2r/8/8/8/3pP3/8/8/R3K2R b Kq e3 17 42");
    EXPECT_EQ(rec.real_game.side_to_move, BLACK);
    EXPECT_EQ(rec.real_game.castling, WHITE_KING_SIDE | BLACK_QUEEN_SIDE);
    EXPECT_EQ(rec.real_game.en_passant_square, 4 + 8 * 2);
    EXPECT_EQ(rec.real_game.halfmove_clock, 17);
    EXPECT_EQ(rec.real_game.fullmove_number, 42);
    EXPECT_EQ(rec.move_number, 42);
    EXPECT_EQ(rec.engine_colour, GetParam());
    // The engine's own rights: white's K for an engine playing white, black's q for black.
    EXPECT_EQ(rec.castle_rights(), GetParam() == WHITE ? 1 : 2);
    EXPECT_EQ(piece_at("a8"), 'r');
    EXPECT_EQ(piece_at("e1"), 'K');
    EXPECT_EQ(piece_at("d4"), 'p');
    EXPECT_EQ(piece_at("e4"), 'P');
    EXPECT_EQ(piece_at("e5"), '.');
    // Lists and keys agree with the board.
    EXPECT_EQ(rec.engine_king_sq, rec.square_from_coordinates('e', GetParam() == WHITE ? '1' : '8'));
    const uint64_t key = rec.hash_key;
    rec.compute_keys();
    EXPECT_EQ(rec.hash_key, key);
}

TEST_P(GameState, CountersSaturateAtTheirBounds) {
    set_up("4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 -5");
    EXPECT_EQ(rec.real_game.halfmove_clock, HALFMOVE_CLOCK_MAX);
    EXPECT_EQ(rec.real_game.fullmove_number, 1);
    set_up("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(rec.real_game.halfmove_clock, 0);
    EXPECT_EQ(rec.real_game.fullmove_number, 1);
}

TEST_P(GameState, SetUpAndMovesReachTheSamePosition) {
    // The same position by moves and by FEN: same board, keys, rights and counters.
    for (const char* move : {"e2e4", "c7c5", "g1f3", "d7d6"}) ASSERT_TRUE(rec.play_move(move)) << move;
    int by_moves[BOARD_CELLS];
    std::memcpy(by_moves, rec.board, sizeof rec.board);
    const uint64_t key = rec.hash_key, pawns = rec.pawn_key;
    set_up("rnbqkbnr/pp2pppp/3p4/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3");
    EXPECT_EQ(std::memcmp(by_moves, rec.board, sizeof rec.board), 0);
    EXPECT_EQ(rec.hash_key, key);
    EXPECT_EQ(rec.pawn_key, pawns);
    // And the start position set up equals a new game's.
    rec.start_new_game(GetParam());
    const uint64_t start_key = rec.hash_key;
    set_up(START);
    EXPECT_EQ(rec.hash_key, start_key);
}

// Every kind of bad FEN gets an error text and leaves the game exactly as it was.
TEST_P(GameState, BadFenIsRefusedAndChangesNothing) {
    const std::string too_long = std::string(START) + std::string(FEN_MAX_LENGTH, ' ') + "x";
    const std::vector<const char*> bad = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",             // three fields
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x",     // seven
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",       // bad letter
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",       // bad digit
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // rank overflow
        "rnbqkbnr/pppppppp/72/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // overflow by digits
        "rnbqkbnr/pppppppp/71/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // digits in a row
        "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",        // short rank
        "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",         // seven ranks
        "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",     // nine ranks
        "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",         // no black king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1",         // no white king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w kq - 0 1",         // two white kings
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNp w KQkq - 0 1",       // pawn on the last rank
        "rnbqkbnr/pppppppp/8/8/8/QQQQQQQQ/PPPPPPPP/RNBQKBNR w kq - 0 1",  // too many pieces
        "rnbqkbnr/pppppppp/8/8/8/Q7/PPPPPPPP/R1BQKBNR w KQkq - 0 1",      // a queen with all pawns
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",       // bad side
        "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",                                // side not to move in check
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1",       // bad castling letter
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKkq - 0 1",       // repeated right
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1",       // K without its rook
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1KNR w Q - 0 1",          // Q without the king home
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",      // en passant without a pawn
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",    // wrong side's square
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",      // off the board
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",       // bad halfmove clock
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1x",      // bad move number
        too_long.c_str(),
    };
    set_up("r3k2r/8/8/8/3pP3/8/8/R3K2R b Kq e3 17 42");
    int kept[BOARD_CELLS];
    std::memcpy(kept, rec.board, sizeof rec.board);
    const uint64_t key = rec.hash_key;
    const int snapshots = rec.history.snapshot_count;
    for (const char* fen : bad) {
        const char* fault = rec.set_up_position(fen);
        ASSERT_NE(fault, nullptr) << fen;
        EXPECT_GT(std::strlen(fault), 5u);
        EXPECT_EQ(std::memcmp(kept, rec.board, sizeof rec.board), 0) << fen;
        EXPECT_EQ(rec.hash_key, key);
        EXPECT_EQ(rec.real_game.side_to_move, BLACK);
        EXPECT_EQ(rec.real_game.castling, WHITE_KING_SIDE | BLACK_QUEEN_SIDE);
        EXPECT_EQ(rec.real_game.en_passant_square, 20);
        EXPECT_EQ(rec.real_game.halfmove_clock, 17);
        EXPECT_EQ(rec.real_game.fullmove_number, 42);
        EXPECT_EQ(rec.history.snapshot_count, snapshots);
        EXPECT_EQ(rec.engine_colour, GetParam());
    }
}

// Moves: legal ones change the position, illegal ones nothing.
struct MoveCase {
    const char* fen;
    const char* move;
    bool legal;
    const char* square;  // after a legal move: this square ...
    char piece;          // ... holds this ('.' empty)
};
const MoveCase MOVE_CASES[] = {
    {START, "e2e4", true, "e4", 'P'},
    {START, "e2e5", false, "", 0},
    {START, "e7e5", false, "", 0},   // not the side to move
    {START, "g1e2", false, "", 0},   // own piece on the square
    {START, "e2e4q", false, "", 0},  // promotion letter on a push
    {START, "e2", false, "", 0},
    {START, "e2e4e5", false, "", 0},
    {START, "i2i4", false, "", 0},
    // A pinned knight stays; the king does not walk into check.
    {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", false, "", 0},
    {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e1d1", true, "d1", 'K'},
    {"4k3/3r4/8/8/8/8/8/4K3 w - - 0 1", "e1d1", false, "", 0},
    // Castling: with its right, through free and unattacked squares only.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", true, "f1", 'R'},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", true, "d1", 'R'},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", true, "g8", 'k'},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", true, "c8", 'k'},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1g1", false, "", 0},
    {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", "e1g1", false, "", 0},   // through f1? f2 rook hits f1
    {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", "e1c1", false, "", 0},   // out of check
    {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", "e1c1", false, "", 0},    // b1 occupied
    {"1r2k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", "e1c1", true, "c1", 'K'},  // b1 attacked is fine
    // En passant, and promotions.
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true, "d5", '.'},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", false, "", 0},
    {"8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1", "d4e3", false, "", 0},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", true, "a8", 'N'},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", true, "a8", 'Q'},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8k", false, "", 0},
    {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1r", true, "a1", 'r'},
};

TEST_P(GameState, MovesAreCheckedFully) {
    for (const MoveCase& c : MOVE_CASES) {
        set_up(c.fen);
        int kept[BOARD_CELLS];
        std::memcpy(kept, rec.board, sizeof rec.board);
        const int side = rec.real_game.side_to_move;
        EXPECT_EQ(rec.play_move(c.move), c.legal) << c.fen << " " << c.move;
        if (c.legal) {
            EXPECT_EQ(piece_at(c.square), c.piece) << c.fen << " " << c.move;
            EXPECT_EQ(rec.real_game.side_to_move, side ^ 1);
            const uint64_t key = rec.hash_key;
            rec.compute_keys();
            EXPECT_EQ(rec.hash_key, key);
        } else {
            EXPECT_EQ(std::memcmp(kept, rec.board, sizeof rec.board), 0) << c.move;
            EXPECT_EQ(rec.real_game.side_to_move, side);
        }
        EXPECT_EQ(rec.engine_colour, GetParam());
    }
}

TEST_P(GameState, MovesKeepRightsAndCounters) {
    set_up("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 5 9");
    ASSERT_TRUE(rec.play_move("a1b1"));  // white loses the queen side
    EXPECT_EQ(rec.real_game.castling, WHITE_KING_SIDE | BLACK_KING_SIDE | BLACK_QUEEN_SIDE);
    EXPECT_EQ(rec.real_game.halfmove_clock, 6);
    EXPECT_EQ(rec.real_game.fullmove_number, 9);
    ASSERT_TRUE(rec.play_move("e8d8"));  // black loses both
    EXPECT_EQ(rec.real_game.castling, WHITE_KING_SIDE);
    EXPECT_EQ(rec.real_game.fullmove_number, 10);
    EXPECT_EQ(rec.castle_rights(), GetParam() == WHITE ? 1 : 0);
    ASSERT_TRUE(rec.play_move("g2g4"));  // a double step leaves its square, resets the clock
    EXPECT_EQ(rec.real_game.en_passant_square, 6 + 8 * 2);
    EXPECT_EQ(rec.real_game.halfmove_clock, 0);
    ASSERT_TRUE(rec.play_move("h7h6"));
    EXPECT_EQ(rec.real_game.en_passant_square, -1);
    EXPECT_FALSE(rec.play_move("e1c1"));  // the right is gone
    // Take-backs restore everything, back to the set-up and no further.
    ASSERT_TRUE(rec.take_back_move());
    EXPECT_EQ(rec.real_game.en_passant_square, 6 + 8 * 2);
    EXPECT_EQ(rec.real_game.side_to_move, BLACK);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rec.take_back_move());
    EXPECT_EQ(rec.real_game.castling,
              WHITE_KING_SIDE | WHITE_QUEEN_SIDE | BLACK_KING_SIDE | BLACK_QUEEN_SIDE);
    EXPECT_EQ(rec.real_game.halfmove_clock, 5);
    EXPECT_EQ(piece_at("a1"), 'R');
    EXPECT_FALSE(rec.take_back_move());
    EXPECT_EQ(rec.engine_colour, GetParam());
}

TEST_P(GameState, GameEnds) {
    // Mates for both colours, stalemate, the fifty-move rule, repetition, bare kings.
    set_up("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2");
    EXPECT_EQ(rec.game_result(), nullptr);
    ASSERT_TRUE(rec.play_move("d8h4"));
    EXPECT_STREQ(rec.game_result(), "0-1 {Black mates}");
    set_up("6k1/5ppp/8/8/8/8/8/3R2K1 w - - 0 1");
    ASSERT_TRUE(rec.play_move("d1d8"));
    EXPECT_STREQ(rec.game_result(), "1-0 {White mates}");
    set_up("7k/5Q2/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_STREQ(rec.game_result(), "1/2-1/2 {Stalemate}");
    set_up("4k3/8/8/8/8/8/4P3/R3K3 w - - 99 80");
    EXPECT_EQ(rec.game_result(), nullptr);
    ASSERT_TRUE(rec.play_move("a1a2"));
    EXPECT_STREQ(rec.game_result(), "1/2-1/2 {Draw by 50 moves rule}");
    set_up("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1");
    for (int round = 0; round < 2; ++round)
        for (const char* move : {"a1a2", "e8d8", "a2a1", "d8e8"}) ASSERT_TRUE(rec.play_move(move));
    EXPECT_STREQ(rec.game_result(), "1/2-1/2 {Draw by repetition}");
    set_up("4k3/8/8/8/8/8/3p4/4K3 w - - 0 1");
    ASSERT_TRUE(rec.play_move("e1d2"));
    EXPECT_STREQ(rec.game_result(), "1/2-1/2 {insufficient material}");
}

// However a position arrives, its history is the same: moves played with the board in one
// orientation count as repetitions after it turns to the other side, also when the console was in
// force mode before the protocol's game began.
TEST(GameHistory, RepetitionsCountAcrossATurnOfTheBoard) {
    fill_zobrist();
    for (int console_force : {0, 1}) {
        rec.force_mode = console_force;
        rec.start_new_game(WHITE);
        ASSERT_EQ(rec.set_up_position("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1"), nullptr);
        for (const char* move : {"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8d8", "a2a1"})
            ASSERT_TRUE(rec.play_move(move));
        rec.engine_plays(BLACK);
        EXPECT_EQ(rec.game_result(), nullptr);
        ASSERT_TRUE(rec.play_move("d8e8"));
        EXPECT_STREQ(rec.game_result(), "1/2-1/2 {Draw by repetition}") << "force mode " << console_force;
        // The turned board itself: the position after d8e8 stood there twice before.
        EXPECT_EQ(rec.count_repetitions(), 2);
    }
}

// A draw for insufficient material is claimed only where no sequence of legal moves can mate.
TEST_P(GameState, InsufficientMaterialOnlyWhereMateIsImpossible) {
    struct Case {
        const char* fen;
        bool claimed;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},        // bare kings
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true},       // a knight
        {"4k3/8/8/8/8/8/8/4KB2 b - - 0 1", true},       // a bishop
        {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},     // bishops on squares of one colour
        {"2b1kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", false},  // bishops on both colours
        {"4kb2/8/8/8/8/8/8/3BK3 w - - 0 1", false},     // opposite-coloured bishops
        {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false},     // two knights
        {"4kn2/8/8/8/8/8/8/4KN2 b - - 0 1", false},     // a knight each
        {"4kn2/8/8/8/8/8/8/2B1K3 w - - 0 1", false},    // bishop and knight
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},     // a pawn
    };
    for (const Case& c : cases) {
        set_up(c.fen);
        const char* result = rec.game_result();
        if (c.claimed)
            EXPECT_STREQ(result, "1/2-1/2 {insufficient material}") << c.fen;
        else
            EXPECT_EQ(result, nullptr) << c.fen;
    }
}

// A search from a set-up position, for either side to move, under a depth limit.
TEST_P(GameState, SearchFromSetUpPositionFindsTheMate) {
    struct Case {
        const char* fen;
        const char* mate;
    };
    const Case cases[] = {{"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"},
                          {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "d8d1"}};
    for (const Case& c : cases) {
        set_up(c.fen);
        rec.engine_plays(rec.real_game.side_to_move);
        rec.search_limits = SearchLimits{};
        rec.search_limits.depth = 4;
        rec.search_limits.infinite = true;
        rec.book_countdown = 0;
        rec.pondering = 0;
        rec.think();
        rec.search_limits = SearchLimits{};
        EXPECT_STREQ(rec.move_text_with_promotion(rec.best_from, rec.best_to), c.mate) << c.fen;
        ASSERT_TRUE(rec.play_move(rec.move_text_with_promotion(rec.best_from, rec.best_to)));
        EXPECT_NE(rec.game_result(), nullptr);
    }
}

// ---- Search limits and the input hook ----

int deepest_report;
void record_report(const IterationReport& report) { deepest_report = report.iteration; }
std::string hook_line;
void stop_on_input(Searcher&) {
    char line[64];
    if (read_input_line(line, sizeof line)) hook_line = line;
    rec.search_aborted = SearchAborted::Stop;
}

class Limits : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { fill_zobrist(); }
    void SetUp() override {
        rec.start_new_game(WHITE);
        ASSERT_EQ(rec.set_up_position("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"),
                  nullptr);
        rec.engine_plays(rec.real_game.side_to_move);
        rec.book_countdown = 0;
        rec.pondering = 0;
        rec.search_limits = SearchLimits{};
        deepest_report = 0;
        rec.iteration_report_hook = record_report;
    }
    void TearDown() override {
        rec.search_limits = SearchLimits{};
        rec.iteration_report_hook = print_console_thinking_line;
        rec.search_input_hook = console_search_input;
    }
    // The engine's move must be a legal one of the position.
    void expect_legal_best() {
        EXPECT_TRUE(rec.play_move(rec.move_text_with_promotion(rec.best_from, rec.best_to)));
    }
};

TEST_F(Limits, DepthLimitEndsAtThatDepth) {
    for (int depth : {1, 3, 5}) {
        rec.search_limits.depth = depth;
        rec.search_limits.infinite = true;
        rec.think();
        // The thinking line prints the iteration less one.
        EXPECT_EQ(deepest_report - 1, depth);
    }
    expect_legal_best();
}

TEST_F(Limits, NodeLimitStopsTheSearch) {
    rec.search_limits.nodes = 20000;
    rec.search_limits.infinite = true;
    rec.think();
    // The poll follows every engine generation, so the overshoot is a handful of nodes.
    EXPECT_GE(rec.node_count, 20000);
    EXPECT_LT(rec.node_count, 20000 + 2000);
    EXPECT_EQ(rec.search_aborted, SearchAborted::Stop);
    expect_legal_best();
}

TEST_F(Limits, FixedTimePerMoveIsKept) {
    rec.search_limits.move_seconds = 0.5;
    const int start = clock_ms();
    rec.think();
    const int spent = clock_ms() - start;
    EXPECT_GT(spent, 100);
    EXPECT_LT(spent, 800);
    expect_legal_best();
}

TEST_F(Limits, InputHookStopsAnInfiniteSearch) {
    ASSERT_TRUE(use_input_pipe());
    // Earlier searches of this process may have seen the end of the old input.
    reset_input_reader();
    rec.search_input_hook = stop_on_input;
    rec.search_limits.infinite = true;
    ASSERT_TRUE(type_lines("ping 7\n"));
    rec.think();
    EXPECT_EQ(hook_line, "ping 7");
    EXPECT_EQ(rec.search_aborted, SearchAborted::Stop);
    expect_legal_best();
}

INSTANTIATE_TEST_SUITE_P(BothColours, GameState, ::testing::Values(WHITE, BLACK), [](const auto& info) {
    return info.param == WHITE ? "EngineWhite" : "EngineBlack";
});

// A level set by any front-end is what the clock allocation reads back: a base below a minute
// (xboard's "minutes:seconds") is kept, and the moves to go count down within each period.
TEST(TimeControlRecord, LevelsReadBackWithTheirMovesToGo) {
    struct Case {
        TimeControl level;
        int moves_made, moves_to_go;
    };
    const Case cases[] = {
        {{40, 300, 0}, 0, 40}, {{40, 300, 0}, 39, 1}, {{40, 300, 0}, 40, 40},
        {{1, 90, 0}, 5, 1},    {{0, 30, 2}, 7, 0},    {{0, 0, 0}, 0, 0},
    };
    const TimeControl before = rec.time_control();
    for (const Case& c : cases) {
        rec.set_time_control(c.level);
        const TimeControl got = rec.time_control();
        EXPECT_EQ(got.moves_per_period, c.level.moves_per_period);
        EXPECT_DOUBLE_EQ(got.base_seconds, c.level.base_seconds);
        EXPECT_EQ(got.increment_seconds, c.level.increment_seconds);
        EXPECT_EQ(rec.increment_mode, c.level.moves_per_period == 0 ? 1 : 0) << "what allocate_time reads";
        EXPECT_EQ(rec.moves_to_go(c.moves_made), c.moves_to_go)
            << c.level.moves_per_period << " " << c.moves_made;
    }
    rec.set_time_control(before);
}

}  // namespace

// ---- One move text for every front-end ----

// The promotion letter goes with a pawn of either side reaching its last rank, in both
// orientations; castles, other pieces and "no move" keep the plain text.
TEST(MoveText, PromotionLetterForEitherSidesPawn) {
    struct Case {
        const char* fen;
        int engine_colour;
        const char* from;  // real coordinates; "" for a code given below
        const char* to;
        int code;  // a castle code or 0 (no move) when from is ""
        const char* text;
    };
    const Case cases[] = {
        {"8/4P3/8/8/8/8/4p3/K6k w - - 0 1", WHITE, "e7", "e8", 0, "e7e8q"},  // the engine's pawn
        {"8/4P3/8/8/8/8/4p3/K6k b - - 0 1", WHITE, "e2", "e1", 0, "e2e1q"},  // the opponent's
        {"8/4P3/8/8/8/8/4p3/K6k b - - 0 1", BLACK, "e2", "e1", 0, "e2e1q"},  // engine black
        {"8/4P3/8/8/8/8/4p3/K6k w - - 0 1", BLACK, "e7", "e8", 0, "e7e8q"},
        {"8/4P3/8/8/8/8/4p3/K6k w - - 0 1", WHITE, "a1", "b2", 0, "a1b2"},   // a king move
        {"3r4/4P3/8/8/8/8/8/K6k w - - 0 1", WHITE, "e7", "d8", 0, "e7d8q"},  // a capture promoting
        {"8/8/4P3/8/8/8/8/K6k w - - 0 1", WHITE, "e6", "e7", 0, "e6e7"},     // not yet the last rank
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", WHITE, "", "", CASTLE_WHITE_KING_SIDE, "e1g1"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", WHITE, "", "", 0, "?"},
    };
    for (const Case& c : cases) {
        rec.set_initial_position(c.engine_colour);
        ASSERT_EQ(rec.set_up_position(c.fen), nullptr) << c.fen;
        int from = c.code, to = c.code;
        if (c.from[0] != '\0') {
            from = rec.square_from_coordinates(c.from[0], c.from[1]);
            to = rec.square_from_coordinates(c.to[0], c.to[1]);
        }
        EXPECT_STREQ(rec.move_text_with_promotion(from, to), c.text) << c.fen << " " << c.engine_colour;
        // The plain text never carries the letter.
        EXPECT_EQ(std::string(rec.move_to_text(from, to)) + (std::strlen(c.text) == 5 ? "q" : ""), c.text);
    }
}

// The console's draw claims after an engine move, in the order it makes them.
TEST(ConsoleRules, DrawClaimsAfterAnEngineMove) {
    rec.set_initial_position(WHITE);
    ASSERT_EQ(rec.set_up_position("4k3/8/8/8/8/8/8/3NK3 w - - 0 1"), nullptr);  // king and knight
    rec.ply = 1;
    rec.iteration_depth = 20;
    rec.move_number = 10;
    EXPECT_STREQ(rec.console_draw_claim(), "1/2-1/2 {insufficient material}\n");
    rec.move_number = 401;
    EXPECT_STREQ(rec.console_draw_claim(), "1/2-1/2 {Draw by 50 moves rule}\n");
    ASSERT_EQ(rec.set_up_position("4k3/8/8/8/8/8/8/R3K3 w - - 0 1"), nullptr);  // a rook can mate
    rec.move_number = 10;
    EXPECT_EQ(rec.console_draw_claim(), nullptr);
    // The same position twice more before it: a third repetition.
    rec.store_snapshot();
    rec.store_snapshot();
    rec.store_snapshot();
    EXPECT_STREQ(rec.console_draw_claim(), "1/2-1/2 {Draw by repetition}\n");
}

// Force mode plays what it is told without a legality check, en passant included, and hands the
// move to the other side; moves off the playing area change nothing.
TEST(ConsoleRules, ForcedMovesAndTheirEnPassant) {
    rec.set_initial_position(WHITE);
    ASSERT_EQ(rec.set_up_position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"), nullptr);
    rec.force_mode = 1;
    rec.engine_colour = 0;
    rec.clock_seconds = 10;
    const int e5 = rec.square_from_coordinates('e', '5'), d6 = rec.square_from_coordinates('d', '6');
    const int d5 = rec.square_from_coordinates('d', '5');
    rec.play_forced_move(e5, d6, 0.5);
    EXPECT_EQ(rec.board[d6], ENGINE_PAWN);
    EXPECT_EQ(rec.board[e5], EMPTY);
    EXPECT_EQ(rec.board[d5], EMPTY);  // the pawn taken en passant
    EXPECT_EQ(rec.engine_colour, 1);  // black to move
    EXPECT_DOUBLE_EQ(rec.clock_seconds, 9.5);
    int before[BOARD_CELLS];
    std::memcpy(before, rec.board, sizeof before);
    rec.play_forced_move(5, 6, 0.5);  // border cells
    EXPECT_EQ(std::memcmp(before, rec.board, sizeof before), 0);
    EXPECT_DOUBLE_EQ(rec.clock_seconds, 9.5);
    EXPECT_EQ(rec.engine_colour, 1);
    rec.force_mode = 0;
}

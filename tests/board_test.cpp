// Board set-up, orientation, piece lists, castling rights, and making/unmaking moves.
#include "position/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "position/attack.h"
#include "position/keys.h"
#include "position/make.h"
#include "search/search_thread.h"
#include "support/position_fixture.h"
#include "support/floor_record.h"

namespace {

// Every test here is of the position's floor: its record alone.
Position& rec = floor_record<Position>();

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

std::vector<int> list_of(const int* first, const int* end) { return std::vector<int>(first, end); }
std::vector<int> engine_list() { return list_of(rec.engine_pieces, rec.engine_pieces_end); }
std::vector<int> opponent_list() { return list_of(rec.opponent_pieces, rec.opponent_pieces_end); }
std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}
std::array<int, BOARD_CELLS> board_copy() {
    std::array<int, BOARD_CELLS> b;
    std::copy(rec.board, rec.board + BOARD_CELLS, b.begin());
    return b;
}

class BoardTest : public ::testing::Test {
   protected:
    void SetUp() override {
        fill_zobrist();
        rec.ply = 1;
        rec.iteration_depth = 10;
    }
};

TEST_F(BoardTest, NewGameSetUpInBothOrientations) {
    rec.engine_colour = 0;
    rec.new_game_setup();
    rec.rebuild_piece_lists();
    EXPECT_EQ(engine_list(),
              (std::vector<int>{38, 37, 36, 35, 34, 33, 32, 31, 27, 22, 26, 23, 28, 21, 24, 25}));
    EXPECT_EQ(opponent_list(),
              (std::vector<int>{81, 82, 83, 84, 85, 86, 87, 88, 92, 97, 93, 96, 91, 98, 94, 95}));
    EXPECT_EQ(*rec.engine_pieces_end, -1);
    EXPECT_EQ(*rec.opponent_pieces_end, -1);
    EXPECT_EQ(rec.engine_king_sq, 25);
    EXPECT_EQ(rec.opponent_king_sq, 95);
    EXPECT_EQ(rec.board[24], ENGINE_QUEEN);
    EXPECT_EQ(rec.board[94], OPPONENT_QUEEN);

    rec.engine_colour = 1;
    rec.new_game_setup();
    rec.rebuild_piece_lists();
    EXPECT_EQ(rec.engine_king_sq, 24);
    EXPECT_EQ(rec.board[25], ENGINE_QUEEN);
    EXPECT_EQ(rec.opponent_king_sq, 94);
    EXPECT_EQ(rec.board[95], OPPONENT_QUEEN);
    EXPECT_EQ(engine_list().size(), 16u);
    EXPECT_EQ(opponent_list().size(), 16u);

    // Everything outside the playing area is border except the two castle-code cells.
    for (int sq = 0; sq < BOARD_CELLS; ++sq) {
        const bool playing = sq >= 21 && sq <= 98 && sq % 10 >= 1 && sq % 10 <= 8;
        if (playing) continue;
        EXPECT_EQ(rec.board[sq], sq == 129 || sq == 131 ? 0 : BORDER) << "cell " << sq;
    }
}

TEST_F(BoardTest, SquareFromCoordinates) {
    struct Case {
        int colour;
        const char* coordinate;
        int square;
    };
    const Case cases[] = {{0, "a1", 21}, {0, "h1", 28}, {0, "e1", 25}, {0, "a8", 91}, {0, "h8", 98},
                          {1, "a1", 98}, {1, "h8", 21}, {1, "e1", 94}, {1, "e8", 24}, {1, "d8", 25}};
    for (const Case& c : cases) {
        rec.engine_colour = c.colour;
        EXPECT_EQ(rec.square_from_coordinates(c.coordinate[0], c.coordinate[1]), c.square)
            << c.coordinate << " colour " << c.colour;
    }
}

// The fixture must give the same board as the real set-up, in both orientations.
TEST_F(BoardTest, FixtureMatchesNewGameSetUp) {
    for (int colour : {0, 1}) {
        rec.engine_colour = colour;
        rec.new_game_setup();
        const auto expected = board_copy();
        set_position(rec, START, colour);
        EXPECT_EQ(board_copy(), expected) << "colour " << colour;
    }
}

TEST_F(BoardTest, ListOrderGroupsByKindThenSquare) {
    // Two engine queens (one promoted), knights and bishops on both sides, to show the groups.
    set_position(rec, "1k1r4/pp3n2/2b5/8/3N4/1B6/P4PP1/1Q1Q2K1", 0);
    // Engine: pawns 37 36 31, knight 54, bishop 42, queens 24 22, king 27 (descending squares).
    EXPECT_EQ(engine_list(), (std::vector<int>{37, 36, 31, 54, 42, 24, 22, 27}));
    // Opponent: pawns 81 82, knight 86, bishop 73, rook 94, king 92 (ascending squares).
    EXPECT_EQ(opponent_list(), (std::vector<int>{81, 82, 86, 73, 94, 92}));
    EXPECT_EQ(rec.engine_king_sq, 27);
    EXPECT_EQ(rec.opponent_king_sq, 92);
}

TEST_F(BoardTest, ReorientTurnsAndSwapsSides) {
    // Once: the position seen by the engine playing the other colour.
    const char* fen = "r3k2r/ppq2ppp/2n1b3/3p4/1P6/2N2N2/P1P1QPPP/R3K2R";
    set_position(rec, fen, 0);
    rec.reorient_board();
    const auto turned = board_copy();
    set_position(rec, fen, 1);
    EXPECT_EQ(turned, board_copy());

    // Twice: back where it started, border included.
    const auto before = board_copy();
    rec.reorient_board();
    rec.reorient_board();
    EXPECT_EQ(board_copy(), before);
}

TEST_F(BoardTest, CastlingRightsRule) {
    struct Case {
        int colour;
        int from;  // square or castle code of the engine's move
        int rights_before;
        int rights_after;
    };
    // Engine white: corner 28 is the king side, 21 the queen side; black the other way round.
    const Case cases[] = {
        {0, 28, 3, 2},  {0, 21, 3, 1},  {1, 28, 3, 1}, {1, 21, 3, 2},  // rook leaves a corner
        {0, 25, 3, 0},  {1, 24, 3, 0},                                 // king moves
        {0, 129, 3, 0}, {1, 132, 1, 0},                                // castles
        {0, 22, 3, 3},                                                 // knight leaves the back row
        {0, 21, 2, 0},  {0, 28, 2, 2},                                 // an already lost bit stays lost
    };
    for (const Case& c : cases) {
        set_position(rec, "r3k2r/8/8/8/8/8/8/RN2K2R", c.colour);
        // The other colour's rights, which the rule leaves alone.
        rec.real_game.castling = c.colour == 0 ? 12 : 3;
        rec.set_castle_rights(c.rights_before);
        rec.update_castle_rights(c.from, c.from + 10);
        EXPECT_EQ(rec.castle_rights(), c.rights_after) << "colour " << c.colour << " from " << c.from;
        EXPECT_EQ((rec.real_game.castling >> (c.colour == 0 ? 2 : 0)) & 3, 3) << "colour " << c.colour;
    }

    // A rook that leaves, comes back and leaves again does not regain its right.
    set_position(rec, "r3k2r/8/8/8/8/8/8/R3K2R", 0);
    rec.set_castle_rights(3);
    rec.update_castle_rights(28, 38);
    rec.apply_game_move(28, 38, OPPONENT_QUEEN);
    rec.update_castle_rights(38, 28);
    rec.apply_game_move(38, 28, OPPONENT_QUEEN);
    EXPECT_EQ(rec.castle_rights(), 2);
    EXPECT_EQ(rec.board[28], ENGINE_ROOK);
}

// ---- Making and unmaking ordinary moves ----

struct Snapshot {
    std::array<int, BOARD_CELLS> cells;
    std::vector<int> engine, opponent;
    int engine_king, opponent_king;
    uint64_t key, pawns;
};
Snapshot snapshot() {
    return {board_copy(),       sorted(engine_list()), sorted(opponent_list()),
            rec.engine_king_sq, rec.opponent_king_sq,  rec.hash_key,
            rec.pawn_key};
}
void expect_same(const Snapshot& a, const Snapshot& b, const char* what) {
    EXPECT_EQ(a.cells, b.cells) << what;
    EXPECT_EQ(a.engine, b.engine) << what;
    EXPECT_EQ(a.opponent, b.opponent) << what;
    EXPECT_EQ(a.engine_king, b.engine_king) << what;
    EXPECT_EQ(a.opponent_king, b.opponent_king) << what;
    EXPECT_EQ(a.key, b.key) << what;
    EXPECT_EQ(a.pawns, b.pawns) << what;
}

// Makes and unmakes every (from, to) with a live piece of side S on `from` and a cell not holding
// one of its own on `to`: a superset of what the generators produce, since make/unmake does not
// care whether the piece can really go there. Returns how many moves were tried.
template <Side S>
int check_every_move() {
    constexpr int Own = S == Side::Engine ? ENGINE_BIT : OPPONENT_BIT;
    const std::vector<int> list = S == Side::Engine ? engine_list() : opponent_list();
    const Snapshot before = snapshot();
    int tried = 0;
    for (int from : list) {
        const int mover = rec.board[from];
        if (!(mover & Own)) continue;  // stale entry
        for (int to = FIRST_SQUARE; to <= LAST_SQUARE; ++to) {
            const int victim = rec.board[to];
            if (victim == BORDER || (victim & Own) || to == from) continue;
            ++tried;
            const int promoted = S == Side::Engine ? rec.make_engine_move(from, to, mover, victim)
                                                   : rec.make_opponent_move(from, to, mover, victim);
            const bool promotes =
                S == Side::Engine ? mover == ENGINE_PAWN && to > 90 : mover == OPPONENT_PAWN && to < 29;
            EXPECT_EQ(promoted, promotes ? 1 : 0);
            EXPECT_EQ(rec.board[from], EMPTY);
            EXPECT_EQ(rec.board[to], promotes ? (S == Side::Engine ? ENGINE_QUEEN : OPPONENT_QUEEN) : mover);
            EXPECT_EQ(rec.moved_to[rec.ply], to);
            EXPECT_EQ(rec.moved_piece[rec.ply], mover);
            // Incremental keys against keys from scratch.
            const uint64_t key = rec.hash_key, pawns = rec.pawn_key;
            rec.compute_keys();
            EXPECT_EQ(key, rec.hash_key) << "move " << from << "-" << to;
            EXPECT_EQ(pawns, rec.pawn_key) << "move " << from << "-" << to;
            if (S == Side::Engine)
                rec.unmake_engine_move(from, to, mover, victim, before.key, before.pawns);
            else
                rec.unmake_opponent_move(from, to, mover, victim, before.key, before.pawns);
            const Snapshot after = snapshot();
            expect_same(before, after, "after unmake");
            if (::testing::Test::HasFailure()) return tried;
        }
    }
    return tried;
}

TEST_F(BoardTest, MakeUnmakeEveryMoveRestoresThePosition) {
    // Captures of every kind, pawns about to promote (with and without a capture), both colours.
    const char* positions[] = {
        START,
        "r3k2r/pPpq1pP1/2n1bn2/3pp3/2B1P3/2NP1N2/PpP2PpP/R2QK2R",
        "4k3/1P4P1/8/3q4/8/8/1p4p1/4K3",
    };
    for (const char* fen : positions) {
        for (int colour : {0, 1}) {
            set_position(rec, fen, colour);
            EXPECT_GT(check_every_move<Side::Engine>(), 0) << fen;
            EXPECT_GT(check_every_move<Side::Opponent>(), 0) << fen;
        }
    }
}

TEST_F(BoardTest, MakeUnmakeWithStaleAndDoubledEntries) {
    // The engine's knight takes on 64, leaving 64 as a stale entry in the opponent's list; then
    // every opponent move is tried, including the recapture on 64, which lists 64 twice.
    set_position(rec, "4k3/8/8/3p4/8/4N3/8/4K3", 0);
    const auto opponent_before = opponent_list();
    ASSERT_EQ(rec.board[64], OPPONENT_PAWN);
    rec.make_engine_move(45, 64, ENGINE_KNIGHT, OPPONENT_PAWN);
    EXPECT_EQ(opponent_list(), opponent_before);  // the captured pawn's entry stays
    rec.board[75] = OPPONENT_KING;                // bring the king next to the knight ...
    rec.board[95] = EMPTY;
    rec.move_opponent_entry(95, 75);
    rec.compute_keys();
    const Snapshot middle = snapshot();
    check_every_move<Side::Opponent>();
    // ... and take the knight: the list now holds 64 twice.
    rec.make_opponent_move(75, 64, OPPONENT_KING, ENGINE_KNIGHT);
    EXPECT_EQ(std::count(rec.opponent_pieces, rec.opponent_pieces_end, 64), 2);
    EXPECT_EQ(rec.opponent_king_sq, 64);
    rec.unmake_opponent_move(75, 64, OPPONENT_KING, ENGINE_KNIGHT, middle.key, middle.pawns);
    expect_same(middle, snapshot(), "after the recapture");
}

// ---- Castles ----

TEST_F(BoardTest, EngineCastleMakeUnmake) {
    struct Case {
        int colour, code;
        int king_to, rook_to, king_from, rook_from;
    };
    const Case cases[] = {{0, 129, 27, 26, 25, 28},
                          {0, 130, 23, 24, 25, 21},
                          {1, 131, 22, 23, 24, 21},
                          {1, 132, 26, 25, 24, 28}};
    for (const Case& c : cases) {
        set_position(rec, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R", c.colour);
        const auto cells = board_copy();
        const auto list = engine_list();
        rec.make_engine_castle(c.code);
        EXPECT_EQ(rec.board[c.king_to], ENGINE_KING);
        EXPECT_EQ(rec.board[c.rook_to], ENGINE_ROOK);
        EXPECT_EQ(rec.board[c.king_from], EMPTY);
        EXPECT_EQ(rec.board[c.rook_from], EMPTY);
        EXPECT_EQ(rec.engine_king_sq, c.king_to);
        for (int entry : engine_list()) {
            EXPECT_TRUE(entry < 129 || entry > 132) << "castle code in the list";
            EXPECT_TRUE(is_engine_piece(rec.board[entry])) << "entry " << entry;
        }
        rec.unmake_engine_castle(c.code);
        EXPECT_EQ(board_copy(), cells) << "code " << c.code;
        EXPECT_EQ(engine_list(), list) << "code " << c.code;  // exactly, order included
        EXPECT_EQ(rec.engine_king_sq, c.king_from);
    }
    // Other codes do nothing.
    const auto cells = board_copy();
    rec.make_engine_castle(1);
    rec.unmake_engine_castle(133);
    EXPECT_EQ(board_copy(), cells);
}

// ---- Game-level moves ----

TEST_F(BoardTest, ApplyGameMove) {
    struct Case {
        const char* fen;
        int colour;
        int from, to;
        int promotion;
        std::vector<std::pair<int, int>> cells;  // (square, code) expected afterwards
    };
    const Case cases[] = {
        // Opponent pawn reaching the first row becomes the piece its move named.
        {"4k3/8/8/8/8/8/p7/4K3", 0, 31, 21, OPPONENT_KNIGHT, {{21, OPPONENT_KNIGHT}, {31, EMPTY}}},
        {"4k3/8/8/8/8/8/p7/1R2K3", 0, 31, 22, OPPONENT_QUEEN, {{22, OPPONENT_QUEEN}, {31, EMPTY}}},
        // Engine pawn: always a queen, whatever the promotion says.
        {"4k3/P7/8/8/8/8/8/4K3", 0, 81, 91, OPPONENT_KNIGHT, {{91, ENGINE_QUEEN}, {81, EMPTY}}},
        // Ordinary capture.
        {"4k3/8/8/3p4/4P3/8/8/4K3", 0, 55, 64, OPPONENT_QUEEN, {{64, ENGINE_PAWN}, {55, EMPTY}}},
        // Opponent castles, both orientations.
        {"r3k2r/8/8/8/8/8/8/4K3", 0, 1, 1, 21, {{98, 0}, {95, 0}, {97, OPPONENT_KING}, {96, OPPONENT_ROOK}}},
        {"r3k2r/8/8/8/8/8/8/4K3", 0, 2, 2, 21, {{95, 0}, {91, 0}, {94, OPPONENT_ROOK}, {93, OPPONENT_KING}}},
        {"4k3/8/8/8/8/8/8/R3K2R", 1, 3, 3, 21, {{91, 0}, {94, 0}, {93, OPPONENT_ROOK}, {92, OPPONENT_KING}}},
        {"4k3/8/8/8/8/8/8/R3K2R", 1, 4, 4, 21, {{98, 0}, {94, 0}, {95, OPPONENT_ROOK}, {96, OPPONENT_KING}}},
    };
    for (const Case& c : cases) {
        set_position(rec, c.fen, c.colour);
        const auto engine = engine_list();
        const auto opponent = opponent_list();
        const uint64_t key = rec.hash_key;
        rec.apply_game_move(c.from, c.to, c.promotion);
        for (auto [sq, code] : c.cells) EXPECT_EQ(rec.board[sq], code) << c.fen << " cell " << sq;
        // Lists and keys are the callers' business.
        EXPECT_EQ(engine_list(), engine);
        EXPECT_EQ(opponent_list(), opponent);
        EXPECT_EQ(rec.hash_key, key);
    }

    // An engine castle goes through make_engine_castle and loses the rights.
    set_position(rec, "4k3/8/8/8/8/8/8/R3K2R", 0);
    rec.set_castle_rights(3);
    rec.apply_game_move(129, 129, OPPONENT_QUEEN);
    EXPECT_EQ(rec.board[27], ENGINE_KING);
    EXPECT_EQ(rec.board[26], ENGINE_ROOK);
    EXPECT_EQ(rec.engine_king_sq, 27);
    EXPECT_EQ(rec.castle_rights(), 0);
}

TEST_F(BoardTest, EnPassant) {
    build_attack_tables();  // the legality test asks whether a king is attacked
    // The square a move leaves: only a pawn's double step passes one.
    EXPECT_EQ(Position::en_passant_square_after(true, 12, 28), 20);   // e2e4: e3
    EXPECT_EQ(Position::en_passant_square_after(true, 51, 35), 43);   // d7d5: d6
    EXPECT_EQ(Position::en_passant_square_after(true, 12, 20), -1);   // a single step
    EXPECT_EQ(Position::en_passant_square_after(false, 12, 28), -1);  // a rook's two squares

    // Captures by either side, the engine playing white: the capturer, the target, the game's
    // en-passant square (file + 8 * rank, -1 none), whether the real game allows it.
    struct Case {
        const char* placement;
        bool engine;
        const char *from, *to;
        int square;
        bool legal;
    };
    const Case cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3", true, "e5", "d6", 43, true},
        {"4k3/8/8/3pP3/8/8/8/4K3", true, "e5", "d6", -1, false},  // no double step just made
        {"4k3/8/8/3pP3/8/8/8/4K3", true, "e5", "d6", 44, false},  // the game's square is another
        {"4k3/8/8/4P3/8/8/8/4K3", true, "e5", "d6", 43, false},   // no pawn to take
        {"8/8/8/r2pP2K/8/8/8/k7", true, "e5", "d6", 43, false},   // both pawns off the king's rank
        {"4k3/8/8/8/3pP3/8/8/4K3", false, "d4", "e3", 20, true},
        {"8/8/8/8/k2pP2R/8/8/4K3", false, "d4", "e3", 20, false},
        {"4k3/8/8/8/3pP3/8/8/4K3", false, "d4", "d3", 20, false},  // straight on: no capture
    };
    for (const Case& c : cases) {
        set_position(rec, c.placement, 0);
        rec.real_game.en_passant_square = c.square;
        const int from = rec.square_from_coordinates(c.from[0], c.from[1]);
        const int to = rec.square_from_coordinates(c.to[0], c.to[1]);
        const auto cells = board_copy();
        const bool legal = c.engine ? rec.en_passant_legal<Side::Engine>(from, to)
                                    : rec.en_passant_legal<Side::Opponent>(from, to);
        EXPECT_EQ(legal, c.legal) << c.placement << " " << c.from << c.to << " " << c.square;
        EXPECT_EQ(board_copy(), cells) << c.placement;
    }
    rec.real_game.en_passant_square = -1;

    // The shape alone, and the pawn a capture removes: the one it passed, of either side.
    set_position(rec, "4k3/8/8/3pP3/8/8/8/4K3", 0);
    const int e5 = rec.square_from_coordinates('e', '5'), d5 = e5 - 1;
    EXPECT_TRUE(rec.en_passant_shape<Side::Engine>(e5, e5 + 9));
    EXPECT_FALSE(rec.en_passant_shape<Side::Engine>(e5, e5 + 10));
    EXPECT_FALSE(rec.en_passant_shape<Side::Opponent>(e5, e5 - 11));  // not the opponent's pawn
    EXPECT_TRUE(rec.en_passant_shape<Side::Opponent>(d5, d5 - 9));
    rec.take_en_passant_pawn<Side::Engine>(e5 + 9);
    EXPECT_EQ(rec.board[d5], EMPTY);
    set_position(rec, "4k3/8/8/8/3pP3/8/8/4K3", 0);
    const int e4 = rec.square_from_coordinates('e', '4');
    rec.take_en_passant_pawn<Side::Opponent>(e4 - 10);
    EXPECT_EQ(rec.board[e4], EMPTY);
}

}  // namespace

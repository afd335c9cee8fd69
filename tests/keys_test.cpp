// Zobrist keys (pinned to values derived outside this code base) and the material draw classes.
#include "position/keys.h"

#include <gtest/gtest.h>

#include <cstring>

#include "position/board.h"
#include "position/position.h"
#include "search/search_thread.h"
#include "support/position_fixture.h"

namespace {

constexpr MaterialDraw UNCLEAR = MaterialDraw::Unclear;
constexpr MaterialDraw DRAW = MaterialDraw::Draw;
constexpr MaterialDraw ENGINE_CANNOT_WIN = MaterialDraw::EngineCannotWin;
constexpr MaterialDraw OPPONENT_CANNOT_WIN = MaterialDraw::OpponentCannotWin;

}  // namespace

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

class KeysTest : public ::testing::Test {
   protected:
    void SetUp() override { fill_zobrist(); }
    // The keys and the draw classes are the position's: its record alone.
    Position pos;
};

// Reference values from a separate script that runs the lagged generator over the seed words.
// Book and learn files on disk depend on every one of them.
TEST_F(KeysTest, PinnedKeys) {
    EXPECT_EQ(zobrist[9][21], 0x4890d6a4039b11bfull);   // draws 1 and 2
    EXPECT_EQ(zobrist[22][98], 0x548bb4b2f80b737full);  // draws 1871 and 1872

    struct Case {
        int colour;
        uint64_t key, pawns;
        int32_t file_key;  // low 32 bits, as book and learn files write them
    };
    const Case cases[] = {{0, 0xb2122ec716edb6b0ull, 0xdbd74253d71a3069ull, 384677552},
                          {1, 0xd5756eea38f4c901ull, 0xdbd74253d71a3069ull, 955566337}};
    for (const Case& c : cases) {
        pos.engine_colour = c.colour;
        pos.new_game_setup();
        pos.compute_keys();
        EXPECT_EQ(pos.hash_key, c.key) << "colour " << c.colour;
        EXPECT_EQ(pos.pawn_key, c.pawns) << "colour " << c.colour;
        EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(pos.hash_key)), c.file_key);
    }
}

TEST_F(KeysTest, FillIsRepeatableAndLeavesUnusedEntriesZero) {
    static uint64_t first[23][128];
    std::memcpy(first, zobrist, sizeof zobrist);
    fill_zobrist();
    EXPECT_EQ(std::memcmp(first, zobrist, sizeof zobrist), 0);

    for (int code = 0; code < 23; ++code) {
        const bool keyed = (code >= 9 && code <= 14) || (code >= 17 && code <= 22);
        for (int sq = 0; sq < 128; ++sq) {
            if (keyed && sq >= 21 && sq <= 98)
                EXPECT_NE(zobrist[code][sq], 0u) << code << "," << sq;
            else
                EXPECT_EQ(zobrist[code][sq], 0u) << code << "," << sq;
        }
    }
}

TEST_F(KeysTest, ComputeKeysCoversPiecesAndPawnsOnly) {
    clear_position(pos, 0);
    pos.compute_keys();
    EXPECT_EQ(pos.hash_key, 0u);
    EXPECT_EQ(pos.pawn_key, 0u);

    put_piece(pos, 25, ENGINE_KING);
    put_piece(pos, 35, ENGINE_PAWN);
    put_piece(pos, 84, OPPONENT_PAWN);
    put_piece(pos, 95, OPPONENT_KING);
    finish_position(pos);
    EXPECT_EQ(pos.hash_key, zobrist[13][25] ^ zobrist[14][35] ^ zobrist[17][84] ^ zobrist[22][95]);
    EXPECT_EQ(pos.pawn_key, zobrist[14][35] ^ zobrist[17][84]);
}

TEST_F(KeysTest, MaterialDrawClass) {
    struct Case {
        const char* fen;  // engine plays white
        MaterialDraw expected;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3", DRAW},                    // bare v bare
        {"4k3/8/8/8/8/8/4P3/4K3", UNCLEAR},               //   with a pawn
        {"4k3/8/8/8/8/8/8/3NK3", DRAW},                   // minor v bare, no pawns
        {"4k3/4p3/8/8/8/8/8/3NK3", ENGINE_CANNOT_WIN},    //   only the opponent has pawns
        {"4k3/8/8/8/8/8/4P3/3NK3", UNCLEAR},              //   the engine has pawns
        {"3nk3/8/8/8/8/8/8/4K3", DRAW},                   // bare v minor, no pawns
        {"3nk3/8/8/8/8/8/4P3/4K3", OPPONENT_CANNOT_WIN},  //   only the engine has pawns
        {"3nk3/4p3/8/8/8/8/8/4K3", UNCLEAR},              //   the opponent has pawns
        {"3nk3/8/8/8/8/8/8/3NK3", DRAW},                  // same kind, no pawns
        {"2b1k3/8/8/8/8/8/8/2B1K3", DRAW},                //   bishops
        {"2b1k3/4p3/8/8/8/8/8/2B1K3", ENGINE_CANNOT_WIN},
        {"2b1k3/8/8/8/8/8/4P3/2B1K3", OPPONENT_CANNOT_WIN},
        {"2b1k3/4p3/8/8/8/8/4P3/2B1K3", UNCLEAR},
        {"3nk3/8/8/8/8/8/8/2B1K3", ENGINE_CANNOT_WIN},  // other kind: a lone bishop against a knight is not 1
        {"2b1k3/8/8/8/8/8/8/3NK3", ENGINE_CANNOT_WIN},  //   nor the mirror
        {"2b1k3/4p3/8/8/8/8/8/3NK3", ENGINE_CANNOT_WIN},  //   engine without pawns, whatever the opponent has
        {"2b1k3/8/8/8/8/8/4P3/3NK3", OPPONENT_CANNOT_WIN},
        {"2b1k3/4p3/8/8/8/8/4P3/3NK3", UNCLEAR},
        {"3rk3/8/8/8/8/8/8/3NK3", ENGINE_CANNOT_WIN},  // minor v strong
        {"3rk3/8/8/8/8/8/4P3/3NK3", UNCLEAR},
        {"3nk3/8/8/8/8/8/4P3/3RK3", OPPONENT_CANNOT_WIN},  // strong v minor: rook and pawn v knight
        {"3nk3/4p3/8/8/8/8/4P3/3RK3", UNCLEAR},            //   add an opponent pawn
        {"4k3/8/8/8/8/8/8/2BBK3", UNCLEAR},                // two bishops are strong
        {"4k3/8/8/8/8/8/8/2BNK3", UNCLEAR},                // so are bishop and knight
        {"4k3/8/8/8/8/8/8/1NN1K3", DRAW},                  // two knights are a minor
        {"3nk3/8/8/8/8/8/8/1NN1K3", DRAW},
        {"3rk3/8/8/8/8/8/8/4K3", UNCLEAR},   // bare v strong
        {"4k3/8/8/8/8/8/8/3QK3", UNCLEAR},   // strong v bare
        {"3rk3/8/8/8/8/8/8/3QK3", UNCLEAR},  // strong v strong
    };
    pos.ply = 1;
    pos.iteration_depth = 10;
    for (const Case& c : cases) {
        set_position(pos, c.fen, 0);
        EXPECT_EQ(pos.material_draw_class(), c.expected) << c.fen;
    }

    // The answer does not depend on the orientation.
    set_position(pos, "2b1k3/8/8/8/8/8/4P3/3NK3", 1);  // engine black: bishop v knight and pawn
    EXPECT_EQ(pos.material_draw_class(), ENGINE_CANNOT_WIN);

    // Close to the horizon nothing is concluded, whatever the material.
    set_position(pos, "4k3/8/8/8/8/8/8/4K3", 0);
    pos.ply = pos.iteration_depth - 4;
    EXPECT_EQ(pos.material_draw_class(), UNCLEAR);
    pos.ply = pos.iteration_depth - 5;
    EXPECT_EQ(pos.material_draw_class(), DRAW);
}

}  // namespace

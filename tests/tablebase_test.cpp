// Syzygy probes through the engine's own view of a position: the orientation of the mailbox (the
// engine's side at the bottom, either colour) must reach the tables as the real board. Expected
// values are python-chess's probes of the same committed tables.
#include "search/tablebase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "position/types.h"

namespace {

const std::string Tables = SYZYGY_FIXTURES;

// A mailbox like the engine's: white pieces are the engine's when colour is 0. Square (file f,
// rank r) sits at 21 + f + 10 r with white at the bottom, and at 119 minus that with black there.
struct Mailbox {
    int cells[BOARD_CELLS];
};
Mailbox mailbox_from(const std::string& placement, int colour) {
    Mailbox box;
    std::fill(std::begin(box.cells), std::end(box.cells), BORDER);
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) box.cells[21 + f + 10 * r] = EMPTY;
    int rank = 7, file = 0;
    for (char c : placement) {
        if (c == '/') {
            --rank;
            file = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            file += c - '0';
        } else {
            const bool white = std::isupper(static_cast<unsigned char>(c));
            const bool engine = white == (colour == 0);
            const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const int engine_codes[] = {ENGINE_KING, ENGINE_QUEEN, ENGINE_ROOK, ENGINE_PAWN};
            const int opponent_codes[] = {OPPONENT_KING, OPPONENT_QUEEN, OPPONENT_ROOK, OPPONENT_PAWN};
            const int index = static_cast<int>(std::string("kqrp").find(kind));
            const int white_view = 21 + file + 10 * rank;
            box.cells[colour == 0 ? white_view : 119 - white_view] =
                engine ? engine_codes[index] : opponent_codes[index];
            ++file;
        }
    }
    return box;
}

// The side to move in the engine's terms, from the colour to move and the colour the engine plays.
Side mover(char colour_to_move, int engine_colour) {
    return (colour_to_move == 'w') == (engine_colour == 0) ? Side::Engine : Side::Opponent;
}

class Tablebase : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { load = tablebase_load(Tables); }
    static void TearDownTestSuite() { tablebase_load(""); }
    static TablebaseLoad load;
};
TablebaseLoad Tablebase::load;

TEST_F(Tablebase, LoadCountsTheWinDrawLossTablesAndTheirSize) {
    EXPECT_EQ(load.tables, 3);
    EXPECT_EQ(load.largest, 3);
    EXPECT_EQ(tablebase_largest(), 3);
}

TEST_F(Tablebase, WinDrawLossForTheSideToMoveFromEitherOrientation) {
    struct Case {
        const char* placement;
        char to_move;
        TbWdl expected;
    } const cases[] = {
        {"8/5p2/6k1/K7/8/8/8/8", 'w', TbWdl::Loss},  // the black pawn queens
        {"8/8/8/2K5/5kp1/8/8/8", 'b', TbWdl::Win},   {"8/8/8/2R5/1K6/8/5k2/8", 'w', TbWdl::Win},
        {"8/3k4/8/8/8/8/4P3/3K4", 'w', TbWdl::Draw},  // the black king holds the pawn
        {"8/8/8/8/8/4k3/8/3RK3", 'b', TbWdl::Loss},
    };
    for (const Case& c : cases) {
        for (int colour : {0, 1}) {
            const Mailbox box = mailbox_from(c.placement, colour);
            const TbPosition position = tb_position(box.cells, colour, mover(c.to_move, colour));
            EXPECT_EQ(position.pieces, 3);
            EXPECT_EQ(tb_probe_wdl(position), c.expected) << c.placement << " engine colour " << colour;
        }
    }
}

TEST_F(Tablebase, PositionsBeyondTheTablesFail) {
    const Mailbox box = mailbox_from("8/8/8/8/8/4k3/8/2QRK3", 0);  // four pieces, three-piece tables
    EXPECT_EQ(tb_probe_wdl(tb_position(box.cells, 0, Side::Engine)), TbWdl::Failed);
    TbRootResult moves[64];
    EXPECT_EQ(tb_probe_root(tb_position(box.cells, 0, Side::Engine), 0, moves, 64), -1);
}

TEST_F(Tablebase, RootProbeRanksEveryLegalMove) {
    // White wins, but the rook left next to the black king on d3 or d4 is taken: a draw.
    for (int colour : {0, 1}) {
        const Mailbox box = mailbox_from("8/8/8/8/8/4k3/8/3RK3", colour);
        TbRootResult moves[64];
        const int count = tb_probe_root(tb_position(box.cells, colour, mover('w', colour)), 0, moves, 64);
        ASSERT_EQ(count, 11) << "engine colour " << colour;
        std::vector<std::string> drawn;
        for (int i = 0; i < count; ++i) {
            const TbRootResult& m = moves[i];
            const std::string text{char('a' + m.from % 8), char('1' + m.from / 8), char('a' + m.to % 8),
                                   char('1' + m.to / 8)};
            if (m.wdl == TbWdl::Draw)
                drawn.push_back(text);
            else
                EXPECT_EQ(m.wdl, TbWdl::Win) << text;
        }
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, (std::vector<std::string>{"d1d3", "d1d4"})) << "engine colour " << colour;
    }
}

TEST(TablebaseLoad, AMissingFolderOrNoPathLeavesNoTables) {
    EXPECT_EQ(tablebase_load("/nonexistent/syzygy").tables, 0);
    EXPECT_EQ(tablebase_largest(), 0);
    EXPECT_EQ(tablebase_load("<empty>").tables, 0);
    const Mailbox box = mailbox_from("8/8/8/2R5/1K6/8/5k2/8", 0);
    EXPECT_EQ(tb_probe_wdl(tb_position(box.cells, 0, Side::Engine)), TbWdl::Failed);
}

}  // namespace

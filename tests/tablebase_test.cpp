// Syzygy probes through the engine's own view of a position: the orientation of the mailbox (the
// engine's side at the bottom, either colour) must reach the tables as the real board. Expected
// values are python-chess's probes of the same committed tables. Then loads of folders holding
// unsound table files beside sound ones, made here from the same tables.
#include "search/tablebase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "position/types.h"
#include "support/syzygy_scratch.h"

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

// ---- Unsound files beside sound ones -----------------------------------------------------------

// What the three committed tables say of a position of each (white to move).
const char* const RookWins = "8/8/8/2R5/1K6/8/5k2/8";   // KRvK
const char* const QueenWins = "8/8/8/4k3/8/8/8/4K2Q";   // KQvK
const char* const PawnDraws = "8/3k4/8/8/8/8/4P3/3K4";  // KPvK

TbWdl probe(const char* placement) {
    const Mailbox box = mailbox_from(placement, 0);
    return tb_probe_wdl(tb_position(box.cells, 0, Side::Engine));
}

// A folder of the committed tables but KQvK's win/draw/loss table, which is KRvK's copied under its
// name (the fault that made the first probe abort the engine); KPvK's has a real header and random
// bytes after it, and KRvK's distance-to-zero table is cut short.
struct BadFolder {
    SyzygyScratch scratch;
    std::string queen, pawn, rook_distances;
    BadFolder() {
        for (const char* name : {"KQvK.rtbz", "KPvK.rtbz", "KRvK.rtbw"})
            scratch.write(name, syzygy_fixture(name));
        queen = scratch.write("KQvK.rtbw", syzygy_fixture("KRvK.rtbw"));
        pawn = scratch.write("KPvK.rtbw", syzygy_random_body(syzygy_fixture("KPvK.rtbw"), 7));
        const std::string distances = syzygy_fixture("KRvK.rtbz");
        rook_distances = scratch.write("KRvK.rtbz", distances.substr(0, distances.size() / 2));
    }
};

TEST(TablebaseLoad, UnsoundFilesAreRefusedAndTheSoundOnesBesideThemKept) {
    const BadFolder bad;
    const TablebaseLoad load = tablebase_load(bad.scratch.path());
    EXPECT_EQ(load.tables, 1);
    EXPECT_EQ(load.largest, 3);
    EXPECT_EQ(load.trouble, "");
    ASSERT_EQ(load.refused.size(), 3u);  // by name within the folder
    EXPECT_EQ(load.refused[0].path, bad.pawn);
    EXPECT_EQ(load.refused[0].reason, "its header is damaged");
    EXPECT_EQ(load.refused[1].path, bad.queen);
    EXPECT_EQ(load.refused[1].reason, "its header holds other pieces than its name says");
    EXPECT_EQ(load.refused[2].path, bad.rook_distances);
    EXPECT_EQ(load.refused[2].reason, "it is cut short: 4136 bytes where its header says 8272");
    // The refused tables are not probed (KQvK's made the probe abort); the sound one is.
    EXPECT_EQ(probe(QueenWins), TbWdl::Failed);
    EXPECT_EQ(probe(PawnDraws), TbWdl::Failed);
    EXPECT_EQ(probe(RookWins), TbWdl::Win);
    // The root, without KRvK's distances: no ranking of the moves.
    const Mailbox box = mailbox_from(RookWins, 0);
    TbRootResult moves[64];
    EXPECT_EQ(tb_probe_root(tb_position(box.cells, 0, Side::Engine), 0, moves, 64), -1);
    tablebase_load("");
}

TEST(TablebaseLoad, ASoundCopyInALaterFolderStandsInForARefusedOne) {
    const BadFolder bad;
    const TablebaseLoad load = tablebase_load(bad.scratch.path() + ":" + SYZYGY_FIXTURES);
    EXPECT_EQ(load.tables, 3);
    EXPECT_EQ(load.refused.size(), 3u);
    EXPECT_EQ(probe(QueenWins), TbWdl::Win);
    EXPECT_EQ(probe(PawnDraws), TbWdl::Draw);
    const Mailbox box = mailbox_from("8/8/8/8/8/4k3/8/3RK3", 0);
    TbRootResult moves[64];
    EXPECT_EQ(tb_probe_root(tb_position(box.cells, 0, Side::Engine), 0, moves, 64), 11);
    tablebase_load("");
}

TEST(TablebaseLoad, AFileMetAgainCountsOnce) {
    // The same folder 300 times, written three ways, and a folder of links to its files.
    SyzygyScratch links;
    for (const auto& entry : std::filesystem::directory_iterator(SYZYGY_FIXTURES))
        std::filesystem::create_symlink(entry.path(), links.path() + "/" + entry.path().filename().string());
    std::string path;
    for (int i = 0; i < 100; ++i) path += Tables + ":" + Tables + "/:" + Tables + "/.:";
    path += links.path();
    const TablebaseLoad load = tablebase_load(path);
    EXPECT_EQ(load.tables, 3);
    EXPECT_EQ(load.largest, 3);
    EXPECT_TRUE(load.refused.empty());
    // A bad file met again is named once.
    const BadFolder bad;
    EXPECT_EQ(tablebase_load(bad.scratch.path() + ":" + bad.scratch.path()).refused.size(), 3u);
    tablebase_load("");
}

TEST(TablebaseLoad, AnotherLoadAfterProbesWritesNothingToStandardError) {
    // Fathom reports every table it unmaps as a failure ("munmap: No such file or directory").
    testing::internal::CaptureStderr();
    for (int round = 0; round < 3; ++round) {
        tablebase_load(Tables);
        EXPECT_EQ(probe(RookWins), TbWdl::Win);
        const Mailbox box = mailbox_from("8/8/8/8/8/4k3/8/3RK3", 0);
        TbRootResult moves[64];
        EXPECT_EQ(tb_probe_root(tb_position(box.cells, 0, Side::Engine), 0, moves, 64), 11);
    }
    tablebase_load("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// TMPDIR, where the engine makes the folder of links it hands to Fathom, set for one test.
class TemporaryFolder {
   public:
    explicit TemporaryFolder(const std::string& path) {
        const char* before = std::getenv("TMPDIR");
        had_ = before != nullptr;
        if (had_) before_ = before;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~TemporaryFolder() {
        if (had_)
            setenv("TMPDIR", before_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

   private:
    bool had_ = false;
    std::string before_;
};

TEST(TablebaseLoad, TheFolderOfLinksGoesWithTheNextLoad) {
    const SyzygyScratch temporary;
    const TemporaryFolder set(temporary.path());
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temporary.path()))
            names.push_back(entry.path().filename().string());
        return names;
    };
    tablebase_load(Tables);
    const std::vector<std::string> first = entries();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].rfind("tessaline-syzygy-", 0), 0u) << first[0];
    std::vector<std::string> links;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.path() + "/" + first[0])) {
        EXPECT_TRUE(entry.is_symlink());
        links.push_back(entry.path().filename().string());
    }
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{"KPvK.rtbw", "KPvK.rtbz", "KQvK.rtbw", "KQvK.rtbz",
                                               "KRvK.rtbw", "KRvK.rtbz"}));
    tablebase_load(Tables);
    const std::vector<std::string> second = entries();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]);
    tablebase_load("");
    EXPECT_TRUE(entries().empty());
}

TEST(TablebaseLoad, AFolderGivenRelativeToTheWorkingFolderIsProbedFromAnother) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(Tables).parent_path());
    EXPECT_EQ(tablebase_load("syzygy").tables, 3);
    std::filesystem::current_path("/");
    EXPECT_EQ(probe(RookWins), TbWdl::Win);  // Fathom opens the table only now
    std::filesystem::current_path(before);
    tablebase_load("");
}

TEST(TablebaseLoad, WithoutATemporaryFolderNoTableIsLoadedAndTheReasonGiven) {
    {
        const TemporaryFolder set("/nonexistent/temporary");
        const TablebaseLoad load = tablebase_load(Tables);
        EXPECT_EQ(load.tables, 0);
        EXPECT_EQ(load.trouble, "no folder for links to them could be made in the temporary folder");
        EXPECT_EQ(tablebase_largest(), 0);
        EXPECT_EQ(probe(RookWins), TbWdl::Failed);
    }
    EXPECT_EQ(tablebase_load(Tables).tables, 3);
    EXPECT_EQ(probe(RookWins), TbWdl::Win);
    tablebase_load("");
}

}  // namespace

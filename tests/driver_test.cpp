// Game driver pieces in-process: placement texts and the snapshot history, move text in and out,
// the opponent move list, the board diagram, and the pre-game interpreter fed through fd 0.
#include "driver/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "control/control.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/types.h"
#include "support/position_fixture.h"
#include "support/record.h"

namespace {

constexpr const char* START_WHITE = "%21I1J1K1L1M1K1J1I3N1N1N1N1N1N1N1N43Q1Q1Q1Q1Q1Q1Q1Q3R1S1T1U1V1T1S1R";

std::string placement() {
    char text[SNAPSHOT_TEXT_SIZE];
    rec.placement_text(text);
    return text;
}

void start_position(int colour) {
    rec.engine_colour = colour;
    rec.new_game_setup();
    rec.rebuild_piece_lists();
}

void clear_history() {
    std::memset(rec.history.position_snapshots, 0, sizeof rec.history.position_snapshots);
    rec.history.snapshot_count = 0;
}

// ---- Placement text and the snapshot history ----

TEST(Placement, InitialPositionInBothOrientations) {
    start_position(0);
    EXPECT_EQ(placement(), START_WHITE);
    EXPECT_EQ(placement().size(), 67u);
    // Playing black the engine's king stands on 24 and its queen on 25; so do the opponent's.
    start_position(1);
    EXPECT_EQ(placement(), "%21I1J1K1M1L1K1J1I3N1N1N1N1N1N1N1N43Q1Q1Q1Q1Q1Q1Q1Q3R1S1T1V1U1T1S1R");
}

TEST(Placement, TwoDigitDistancesDecodeBack) {
    // Far-apart pieces need two-digit distances; a take-back must put them back where they were.
    clear_history();
    clear_position(0);
    put_piece(21, ENGINE_KING);
    put_piece(98, OPPONENT_KING);
    put_piece(56, OPPONENT_PAWN);
    finish_position();
    EXPECT_EQ(placement(), "%21M35Q42V");
    rec.store_snapshot();
    clear_position(0);
    put_piece(25, ENGINE_KING);
    put_piece(95, OPPONENT_KING);
    finish_position();
    rec.store_snapshot();
    rec.move_number = 10;
    testing::internal::CaptureStdout();
    rec.undo_full_move();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rec.board[21], ENGINE_KING);
    EXPECT_EQ(rec.board[56], OPPONENT_PAWN);
    EXPECT_EQ(rec.board[98], OPPONENT_KING);
    EXPECT_EQ(rec.board[25], EMPTY);
    EXPECT_EQ(rec.board[95], EMPTY);
    EXPECT_EQ(rec.move_number, 9);
    EXPECT_EQ(rec.history.snapshot_count, 1);
}

TEST(Snapshots, HistoryKeepsTheNewest500) {
    clear_history();
    // 600 different placements: two kings on every ordered pair of squares, in turn.
    std::vector<std::string> stored;
    for (int a = 0; a < 64 && stored.size() < 600; ++a) {
        for (int b = 0; b < 64 && stored.size() < 600; ++b) {
            if (a == b) continue;
            clear_position(0);
            put_piece(21 + 10 * (a / 8) + a % 8, ENGINE_KING);
            put_piece(21 + 10 * (b / 8) + b % 8, OPPONENT_KING);
            stored.push_back(placement());
            rec.store_snapshot();
        }
    }
    ASSERT_EQ(std::set<std::string>(stored.begin(), stored.end()).size(), 600u);
    EXPECT_EQ(rec.history.snapshot_count, 500);
    EXPECT_EQ(std::string(rec.history.position_snapshots[1]), stored[100]);  // the 101st stored
    EXPECT_EQ(std::string(rec.history.position_snapshots[2]), stored[101]);
    EXPECT_EQ(std::string(rec.history.position_snapshots[500]), stored[599]);
    EXPECT_EQ(rec.history.position_snapshots[0][0], '\0');
}

TEST(Snapshots, RepetitionCountAndTheDriversThreshold) {
    // Each case: the stored history ('A' or 'B' placements, oldest first), the current placement
    // being A; the expected count, and whether the driver (count > 2) declares the draw.
    struct Case {
        std::string history;
        int expected;
    };
    const std::string many_b(126, 'B');
    const Case cases[] = {
        {"ABABAB", 3},             // three earlier A's: a draw
        {"ABAB", 2},               // two are not enough
        {"ABABA", 2},              // the newest A is not counted
        {"", 0},                   // nothing stored: slot 0 is empty
        {"A" + many_b, 1},         // the oldest A is 126 slots back: still inside the window
        {"A" + many_b + "B", 1},   // 127 back: the last slot compared
        {"A" + many_b + "BB", 0},  // 128 back: outside
    };
    for (const Case& c : cases) {
        clear_history();
        for (char which : c.history) {
            start_position(0);
            if (which == 'B') rec.board[45] = ENGINE_KNIGHT;
            rec.store_snapshot();
        }
        start_position(0);
        EXPECT_EQ(rec.count_repetitions(), c.expected) << c.history.size() << " stored";
        EXPECT_EQ(rec.count_repetitions() > 2, c.expected == 3);
    }
}

TEST(Snapshots, UndoAtTheStartChangesNothing) {
    clear_history();
    start_position(0);
    rec.store_snapshot();
    rec.board[45] = ENGINE_KNIGHT;
    rec.move_number = 3;
    testing::internal::CaptureStdout();
    rec.undo_full_move();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "couldn't undo a move - at start of game\n");
    EXPECT_EQ(rec.history.snapshot_count, 1);
    EXPECT_EQ(rec.board[45], ENGINE_KNIGHT);
    EXPECT_EQ(rec.move_number, 3);
}

TEST(Snapshots, UndoRestoresTheSnapshotBeforeTheNewest) {
    clear_history();
    start_position(0);
    rec.store_snapshot();  // the position one full move back
    rec.board[35] = EMPTY;
    rec.board[55] = ENGINE_PAWN;
    rec.board[85] = EMPTY;
    rec.board[65] = OPPONENT_PAWN;
    rec.store_snapshot();
    rec.move_number = 5;
    testing::internal::CaptureStdout();
    rec.undo_full_move();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(placement(), START_WHITE);
    EXPECT_EQ(rec.history.snapshot_count, 1);
    EXPECT_EQ(rec.move_number, 4);
    // The restored board is shown, and the opponent may move in it again.
    EXPECT_NE(out.find("  P P P P P P P P   \n"), std::string::npos);
    rec.opponent_from = 85;
    rec.opponent_to = 65;
    EXPECT_EQ(rec.is_listed_opponent_move(), 1);
}

// ---- Move text ----

TEST(Notation, CoordinatesFollowTheOrientation) {
    struct Case {
        int colour;
        const char* text;
        int from, to;
    };
    const Case cases[] = {
        {1, "e7e5", 34, 54}, {0, "e7e5", 85, 65},   {0, "a1h8", 21, 98},
        {1, "a1h8", 98, 21}, {0, "  e2e4", 35, 55},
    };
    for (const Case& c : cases) {
        start_position(c.colour);
        char line[GAME_LINE_SIZE];
        std::strcpy(line, c.text);
        int from = -1, to = -1;
        rec.parse_move(line, from, to);
        EXPECT_EQ(from, c.from) << c.text;
        EXPECT_EQ(to, c.to) << c.text;
        const char* trimmed = c.text + std::strspn(c.text, " ");
        EXPECT_STREQ(rec.move_to_text(c.from, c.to), trimmed);
    }
}

TEST(Notation, SpecialMoveTexts) {
    const std::pair<int, const char*> cases[] = {
        {0, "?"},      {1, "e8g8"},   {2, "e8c8"},   {3, "e1g1"},   {4, "e1c1"},
        {129, "e1g1"}, {130, "e1c1"}, {131, "e8g8"}, {132, "e8c8"},
    };
    for (const auto& [code, text] : cases) EXPECT_STREQ(rec.move_to_text(code, code), text);
    // Codes above 132 leave the previous text.
    rec.move_to_text(4, 4);
    EXPECT_STREQ(rec.move_to_text(133, 133), "e1c1");
}

TEST(Notation, CastleSpellings) {
    // Engine white; the opponent's king and king-side rook at home with f8 and g8 empty.
    set_position("rnbqk2r/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0);
    rec.force_mode = 0;
    rec.build_opponent_move_list();
    for (const char* text : {"e8g8", "O-O", "o-o", "OO", "oo"}) {
        char line[GAME_LINE_SIZE];
        std::strcpy(line, text);
        int from = -1, to = -1;
        rec.parse_move(line, from, to);
        EXPECT_EQ(from, 1) << text;
        EXPECT_EQ(to, 1) << text;
    }
    // "O-O+" is compared over five characters, so it is no castle but (nonsense) coordinates.
    char check[GAME_LINE_SIZE] = "O-O+";
    int from = 0, to = 0;
    rec.parse_move(check, from, to);
    EXPECT_EQ(from, rec.square_from_coordinates('O', '-'));
    // The king's own squares pass the membership test as the castle.
    rec.opponent_from = 95;
    rec.opponent_to = 97;
    EXPECT_EQ(rec.is_listed_opponent_move(), 1);
    rec.opponent_from = rec.opponent_to = 1;
    EXPECT_EQ(rec.is_listed_opponent_move(), 1);
    rec.opponent_from = rec.opponent_to = 2;  // the queen side is still blocked
    EXPECT_EQ(rec.is_listed_opponent_move(), 0);

    // Engine black: the opponent is white, and its castles carry the codes 3 and 4.
    set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R3K2R", 1);
    rec.build_opponent_move_list();
    const std::pair<const char*, int> white_castles[] = {
        {"e1g1", 3}, {"O-O", 3}, {"e1c1", 4}, {"O-O-O", 4}, {"ooo", 4}};
    for (const auto& [text, code] : white_castles) {
        char line[GAME_LINE_SIZE];
        std::strcpy(line, text);
        rec.parse_move(line, from, to);
        EXPECT_EQ(from, code) << text;
        EXPECT_EQ(to, code) << text;
    }
}

TEST(Notation, OpponentCastlesComeFromTheBoardAlone) {
    struct Case {
        const char* placement;
        int colour;
        std::vector<int> castles;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/4K3", 0, {1, 2}},
        {"rn2k1nr/8/8/8/8/8/8/4K3", 0, {}},     // blocked on both sides
        {"r3k2r/8/8/8/8/8/8/4K2Q", 0, {1, 2}},  // attacked squares do not matter
        {"r3k3/8/8/8/8/8/8/4K3", 0, {2}},
        {"4k3/8/8/8/8/8/8/R3K2R", 1, {4, 3}},  // opponent white: queen side listed first
        {"4k3/8/8/8/8/8/8/R2QK1NR", 1, {}},
    };
    for (const Case& c : cases) {
        set_position(c.placement, c.colour);
        rec.build_opponent_move_list();
        std::vector<int> castles;
        for (int i = 0; i <= rec.opponent_move_list_last; ++i) {
            if (rec.opponent_move_list_from[i] <= 4) {
                EXPECT_EQ(rec.opponent_move_list_to[i], rec.opponent_move_list_from[i]);
                castles.push_back(rec.opponent_move_list_from[i]);
            }
        }
        EXPECT_EQ(castles, c.castles) << c.placement;
    }
}

TEST(Notation, ListHoldsTheOpponentsMovesOnly) {
    start_position(0);
    rec.build_opponent_move_list();
    EXPECT_EQ(rec.opponent_move_list_last, 19);  // 16 pawn moves and 4 knight moves
    const std::pair<const char*, int> cases[] = {
        {"e7e5", 1}, {"g8f6", 1}, {"e2e4", 0}, {"e7e4", 0}, {"help", 0}, {"e7", 0}, {"", 0},
    };
    for (const auto& [text, listed] : cases) {
        char line[GAME_LINE_SIZE];
        std::strcpy(line, text);
        testing::internal::CaptureStdout();
        rec.parse_move(line, rec.opponent_from, rec.opponent_to);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(rec.is_listed_opponent_move(), listed) << text;
    }
    // No opponent piece, so no move at all: nothing is listed, whatever is typed.
    set_position("8/8/8/8/8/8/8/4K3", 0);
    rec.build_opponent_move_list();
    EXPECT_EQ(rec.opponent_move_list_last, -1);
    for (int from = 0; from < 100; ++from) {
        rec.opponent_from = from;
        rec.opponent_to = from - 10;
        EXPECT_EQ(rec.is_listed_opponent_move(), 0);
    }
}

TEST(Notation, MovesThatLeaveTheOpponentsKingAttackedAreNotListed) {
    // Each case: a position with the opponent to move, and typed moves with whether they may be
    // played. Castles are typed as the king's squares, as an interface sends them.
    struct Case {
        const char* placement;
        int colour;
        std::vector<std::pair<const char*, int>> moves;
    };
    const Case cases[] = {
        // A pinned knight; the king steps aside.
        {"4k3/4n3/8/8/8/8/8/K3R3", 0, {{"e7c6", 0}, {"e7g6", 0}, {"e8d8", 1}, {"e8f7", 1}}},
        // The king may not walk onto a square the rook attacks.
        {"4k3/8/8/8/8/8/8/K4R2", 0, {{"e8f8", 0}, {"e8f7", 0}, {"e8d7", 1}}},
        // In check, a move that does not answer it.
        {"4k3/p7/8/8/8/8/8/K3R3", 0, {{"a7a6", 0}, {"e8d8", 1}, {"e8e7", 0}}},
        // Castles: across an attacked square, out of check, onto an attacked square.
        {"r3k2r/8/8/8/8/8/8/K4R2", 0, {{"e8g8", 0}, {"O-O", 0}, {"e8c8", 1}}},
        {"r3k2r/8/8/8/8/8/8/K3R3", 0, {{"e8g8", 0}, {"e8c8", 0}, {"e8d8", 1}}},
        {"r3k2r/8/8/8/8/8/8/K5R1", 0, {{"e8g8", 0}, {"O-O-O", 1}}},
        // The opponent playing white, on the turned board.
        {"k3r3/8/8/8/8/8/4N3/4K3", 1, {{"e2c3", 0}, {"e1d1", 1}, {"e1e2", 0}}},
        {"k7/8/8/8/8/8/8/R3K2R", 1, {{"e1g1", 1}, {"e1c1", 1}}},
        {"k4r2/8/8/8/8/8/8/R3K2R", 1, {{"e1g1", 0}, {"e1c1", 1}, {"e1f1", 0}}},
    };
    for (const Case& c : cases) {
        for (const auto& [text, listed] : c.moves) {
            set_position(c.placement, c.colour);
            build_attack_tables();
            rec.build_opponent_move_list();
            char line[GAME_LINE_SIZE];
            std::strcpy(line, text);
            rec.parse_move(line, rec.opponent_from, rec.opponent_to);
            EXPECT_EQ(rec.is_listed_opponent_move(), listed) << c.placement << " " << text;
        }
    }
}

TEST(Notation, ResultWhenTheOpponentHasNoMove) {
    struct Case {
        const char* placement;
        int colour;
        const char* result;  // nullptr: the opponent can move
    };
    const Case cases[] = {
        {"rnbqkbnr/ppppp2p/5p2/6pQ/4P3/8/PPPP1PPP/RNB1KBNR", 0, "1-0 {White mates}\n"},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR", 1, "0-1 {Black mates}\n"},
        {"k7/2Q5/1K6/8/8/8/8/8", 0, "1/2-1/2 {Stalemate}\n"},
        {"8/8/8/8/8/1k6/2q5/K7", 1, "1/2-1/2 {Stalemate}\n"},
        // Check with a way out; a pinned piece that can still move along the pin.
        {"k7/8/8/8/8/8/8/R3K3", 0, nullptr},
        {"k7/8/2b5/8/8/8/8/4K2Q", 0, nullptr},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 1, nullptr},
    };
    for (const Case& c : cases) {
        set_position(c.placement, c.colour);
        build_attack_tables();
        rec.build_opponent_move_list();
        const char* result = rec.opponent_no_move_result();
        if (c.result == nullptr) {
            EXPECT_EQ(result, nullptr) << c.placement;
        } else {
            EXPECT_STREQ(result, c.result) << c.placement;
        }
    }
}

TEST(Notation, PromotionSuffix) {
    const std::pair<const char*, int> cases[] = {
        {"e7e8n", OPPONENT_KNIGHT}, {"e7e8N", OPPONENT_KNIGHT}, {"e7e8b", OPPONENT_BISHOP},
        {"e7e8R", OPPONENT_ROOK},   {"e7e8q", OPPONENT_QUEEN},  {"e7e8", OPPONENT_QUEEN},
        {"e7e8x", OPPONENT_QUEEN},
    };
    start_position(1);
    for (const auto& [text, piece] : cases) {
        rec.promotion_piece = 0;
        char line[GAME_LINE_SIZE];
        std::strcpy(line, text);
        int from = 0, to = 0;
        rec.parse_move(line, from, to);
        EXPECT_EQ(rec.promotion_piece, piece) << text;
        EXPECT_EQ(from, 34);
        EXPECT_EQ(to, 24);
    }
}

TEST(Notation, InGameCommands) {
    start_position(0);
    rec.increment_mode = 1;
    int from = -1, to = -1;

    char help[] = "help me";
    testing::internal::CaptureStdout();
    rec.parse_move(help, from, to);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nEnter moves in algebraic notation, e.g e2e4\n"
              "For kingside castling, enter O-O\n"
              "For queenside castling, enter O-O-O\n\n"
              "To quit game, enter exit. Tessaline will then write the\n"
              "current game into a file, \"chess.txt\", then exit\n");
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);

    // "time" takes centiseconds; a line without its number leaves the clock alone.
    char time[] = "time 6000";
    rec.parse_move(time, from, to);
    EXPECT_DOUBLE_EQ(rec.clock_seconds, 60.0);
    rec.build_opponent_move_list();
    rec.opponent_from = from;
    rec.opponent_to = to;
    EXPECT_EQ(rec.is_listed_opponent_move(), 0);
    char bare_time[] = "time";
    rec.parse_move(bare_time, from, to);
    EXPECT_DOUBLE_EQ(rec.clock_seconds, 60.0);

    char easy[] = "easy";
    rec.parse_move(easy, from, to);
    EXPECT_EQ(rec.ponder_enabled, 0);
    char hard[] = "hard";
    rec.parse_move(hard, from, to);
    EXPECT_EQ(rec.ponder_enabled, 1);

    // "new" ends the game from wherever it is read.
    char restart[] = "new";
    EXPECT_ANY_THROW(rec.parse_move(restart, from, to));
}

TEST(Notation, TakeBackWordsAreExact) {
    for (const char* word : {"undo", "UNDO", "remove", "REMOVE"}) EXPECT_TRUE(is_take_back_command(word));
    for (const char* word : {"Undo", "undo ", "removed", "", "und"}) EXPECT_FALSE(is_take_back_command(word));
}

TEST(Notation, BoardDiagram) {
    const std::string border(20, ' ');
    start_position(1);
    testing::internal::CaptureStdout();
    rec.print_board();
    // Engine black: its pieces upper case at the bottom, files h to a.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), border + "\n" +
                                                          "  r n b k q b n r   \n"
                                                          "  p p p p p p p p   \n"
                                                          "  . . . . . . . .   \n"
                                                          "  . . . . . . . .   \n"
                                                          "  . . . . . . . .   \n"
                                                          "  . . . . . . . .   \n"
                                                          "  P P P P P P P P   \n"
                                                          "  R N B K Q B N R   \n" +
                                                          border + "\n");
}

// ---- The pre-game interpreter, reading from a pipe on fd 0 ----

// Standard input of this test process becomes a pipe the tests write into; made once per process.
int stdin_writer() {
    static int writer = [] {
        int fds[2];
        if (pipe(fds) != 0 || dup2(fds[0], 0) != 0) return -1;
        close(fds[0]);
        return fds[1];
    }();
    return writer;
}

void send(const std::string& text) {
    ASSERT_EQ(write(stdin_writer(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

class Pregame : public testing::Test {
   protected:
    // Runs the interpreter on these lines; the last must make it return.
    static void run(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        send(text);
        rec.move_number = 1;
        rec.set_castle_rights(3);
        testing::internal::CaptureStdout();
        pregame_commands(rec);
        testing::internal::GetCapturedStdout();
    }
    // The square of a coordinate in the orientation the engine now plays.
    static int at(const char* coordinate) {
        return rec.board[rec.square_from_coordinates(coordinate[0], coordinate[1])];
    }
};

TEST_F(Pregame, LevelSetsTheTimeControl) {
    struct Case {
        const char* line;
        int moves, minutes, increment, mode;
        double clock;
    };
    const Case cases[] = {
        {"level 40 5 0", 40, 5, 7, 0, 300},  // the increment is not read: it keeps its value
        {"level 0 2 12", 120, 2, 12, 1, 120},
        {"level 30", 30, 9, 7, 0, 1},      // no minutes: the clock and base stay
        {"level 0 3", 120, 3, 7, 1, 180},  // no increment: it stays
        {"level -5 4 1", 60, 9, 7, 1, 1},  // a negative period is no time control
        {"level", 60, 9, 7, 1, 1},
    };
    for (const Case& c : cases) {
        rec.moves_per_control = 60;
        rec.base_seconds = 9 * 60.0;
        rec.increment_seconds = 7;
        rec.increment_mode = 1;
        rec.clock_seconds = 1;
        run({c.line, "go"});
        EXPECT_EQ(rec.moves_per_control, c.moves) << c.line;
        EXPECT_DOUBLE_EQ(rec.base_seconds, c.minutes * 60.0) << c.line;
        EXPECT_EQ(rec.increment_seconds, c.increment) << c.line;
        EXPECT_EQ(rec.increment_mode, c.mode) << c.line;
        EXPECT_DOUBLE_EQ(rec.clock_seconds, c.clock) << c.line;
    }
}

TEST_F(Pregame, ColourCommands) {
    struct Case {
        std::vector<std::string> lines;
        int colour;  // the engine's colour on return
    };
    const Case cases[] = {
        {{"go"}, 0},
        {{"white", "go"}, 0},
        {{"black", "go"}, 1},  // black to move: the engine takes black
        {{"black", "white", "go"}, 0},
        {{"Go", "go "}, 0},  // neither is "go": both are move texts; then
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = c.lines;
        if (lines.back() != "go") lines.push_back("go");
        run(lines);
        EXPECT_EQ(rec.engine_colour, c.colour) << lines.front();
        EXPECT_EQ(at("e1"), c.colour == 0 ? ENGINE_KING : OPPONENT_KING);
    }
    // The opponent's first move: the engine answers as black with the move on the board.
    rec.ponder_enabled = 1;
    run({"easy", "otim 100", "e7e5", "xboard", "e2e4"});
    EXPECT_EQ(rec.engine_colour, 1);
    EXPECT_EQ(at("e4"), OPPONENT_PAWN);
    EXPECT_EQ(at("e2"), EMPTY);
    EXPECT_EQ(rec.ponder_enabled, 0);
}

TEST_F(Pregame, ForceModeThenGoTurnsTheBoardForBlack) {
    rec.clock_seconds = 10;
    run({"force", "e2e4", "e7e5", "g1f3", "go"});
    EXPECT_EQ(rec.engine_colour, 1);
    EXPECT_EQ(rec.move_number, 2);  // one black move was entered
    EXPECT_NEAR(rec.clock_seconds, 9.7, 1e-9);
    // The engine's black pieces stand at the bottom.
    EXPECT_EQ(at("e8"), ENGINE_KING);
    EXPECT_EQ(rec.board[24], ENGINE_KING);
    EXPECT_EQ(at("e5"), ENGINE_PAWN);
    EXPECT_EQ(at("f3"), OPPONENT_KNIGHT);
    EXPECT_EQ(at("e4"), OPPONENT_PAWN);
    EXPECT_EQ(at("g1"), EMPTY);
}

TEST_F(Pregame, ForceModeDetails) {
    // En passant by white, then by black; "white"/"black" ignored; "fortune" is "force".
    run({"fortune", "e2e4", "a7a6", "e4e5", "d7d5", "white", "e5d6", "h7h5", "a2a3", "h5h4", "g2g4", "h4g3",
         "black", "go"});
    // White to move after black's last move: the engine plays white, the board is not turned.
    EXPECT_EQ(rec.engine_colour, 0);
    EXPECT_EQ(at("d6"), ENGINE_PAWN);
    EXPECT_EQ(at("d5"), EMPTY);  // taken en passant
    EXPECT_EQ(at("g3"), OPPONENT_PAWN);
    EXPECT_EQ(at("g4"), EMPTY);  // taken en passant
    EXPECT_EQ(at("a3"), ENGINE_PAWN);
}

TEST_F(Pregame, ForceModeCastlesAndIgnoresOffBoardTexts) {
    run({"force", "e2e4", "e7e5", "g1f3", "g8f6", "f1c4", "f8c5", "e1g1", "O-O", "go"});
    EXPECT_EQ(rec.engine_colour, 0);
    EXPECT_EQ(at("g1"), ENGINE_KING);
    EXPECT_EQ(at("f1"), ENGINE_ROOK);
    EXPECT_EQ(rec.castle_rights(), 0);
    EXPECT_EQ(at("g8"), OPPONENT_KING);
    EXPECT_EQ(at("f8"), OPPONENT_ROOK);

    // Texts that name cells outside the playing area are not applied, and cost no move.
    run({"force", "e2e4", "name tessaline", "~~~~", "e2", "", "help", "e7e5", "go"});
    EXPECT_EQ(rec.engine_colour, 0);
    EXPECT_EQ(at("e4"), ENGINE_PAWN);
    EXPECT_EQ(at("e5"), OPPONENT_PAWN);
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        const bool playing = cell >= 21 && cell <= 98 && cell % 10 != 0 && cell % 10 != 9;
        if (!playing) {
            EXPECT_EQ(rec.board[cell], cell == 129 || cell == 131 ? 0 : BORDER) << cell;
        }
    }
}

TEST_F(Pregame, EveryMoveTextJoinsTheHistory) {
    clear_history();
    run({"level 40 5 0", "easy", "protover 1", "undo", "e7e5", "e2e4"});
    // "protover 1", "undo", the illegal "e7e5" and the move itself: four snapshots of the start.
    EXPECT_EQ(rec.history.snapshot_count, 4);
    EXPECT_STREQ(rec.history.position_snapshots[4],
                 "%21I1J1K1M1L1K1J1I3N1N1N1N1N1N1N1N43Q1Q1Q1Q1Q1Q1Q1Q3R1S1T1V1U1T1S1R");
}

// ---- The line reader ----

TEST(InputReader, LinesThatArriveTogetherStayVisible) {
    // An interface writes several lines at once; each must count as ready although the kernel
    // has nothing more to give.
    ASSERT_GE(stdin_writer(), 0);
    char line[GAME_LINE_SIZE];
    EXPECT_FALSE(input_line_ready());
    send("time 100\notim 90\ne2e4\n");
    for (const char* expected : {"time 100", "otim 90", "e2e4"}) {
        EXPECT_TRUE(input_line_ready());
        ASSERT_TRUE(read_input_line(line, GAME_LINE_SIZE));
        EXPECT_STREQ(line, expected);
    }
    EXPECT_FALSE(input_line_ready());
    // Half a line is not a line.
    send("e7");
    EXPECT_FALSE(input_line_ready());
    send("e5\n");
    EXPECT_TRUE(input_line_ready());
    ASSERT_TRUE(read_input_line(line, GAME_LINE_SIZE));
    EXPECT_STREQ(line, "e7e5");
}

TEST(InputReader, APutBackLineComesFirstOnceAndAResetDropsIt) {
    ASSERT_GE(stdin_writer(), 0);
    char line[GAME_LINE_SIZE];
    EXPECT_FALSE(input_line_ready());
    // Nothing new on the input: the put-back line alone is ready, and is read once.
    put_back_input_line("usermove e2e4");
    EXPECT_TRUE(put_back_line_waiting());
    EXPECT_TRUE(input_line_ready());
    const long counted = input_lines_read();
    ASSERT_TRUE(read_input_line(line, GAME_LINE_SIZE));
    EXPECT_STREQ(line, "usermove e2e4");
    EXPECT_EQ(input_lines_read(), counted);  // it was counted when it first came
    EXPECT_FALSE(put_back_line_waiting());
    EXPECT_FALSE(input_line_ready());
    // Before lines already buffered, and cut to the size of the reader that takes it.
    send("ping 1\n");
    put_back_input_line(std::string(100, 'b').c_str());
    ASSERT_TRUE(read_input_line(line, GAME_LINE_SIZE));
    EXPECT_EQ(std::string(line), std::string(GAME_LINE_SIZE - 1, 'b'));
    ASSERT_TRUE(read_input_line(line, GAME_LINE_SIZE));
    EXPECT_STREQ(line, "ping 1");
    // A fresh start forgets it.
    put_back_input_line("quit");
    reset_input_reader();
    EXPECT_FALSE(put_back_line_waiting());
    send("go\n");
    ASSERT_TRUE(read_input_line(line, GAME_LINE_SIZE));
    EXPECT_STREQ(line, "go");
}

TEST(InputReader, LongLinesAreCutAndTheRestDropped) {
    char line[GAME_LINE_SIZE];
    // Longer than the caller's buffer, and longer than the reader's own.
    for (const size_t length : {64u, 65u, 639u, 5000u, 20000u}) {
        send(std::string(length, 'a') + "\nok\n");
        ASSERT_TRUE(read_input_line(line, GAME_LINE_SIZE));
        EXPECT_EQ(std::string(line), std::string(GAME_LINE_SIZE - 1, 'a')) << length;
        ASSERT_TRUE(read_input_line(line, GAME_LINE_SIZE));
        EXPECT_STREQ(line, "ok") << length;
    }
    send("\n");
    ASSERT_TRUE(read_input_line(line, GAME_LINE_SIZE));
    EXPECT_STREQ(line, "");
}

TEST(InputReader, EndOfInputEndsTheProcess) {
    EXPECT_EXIT(
        {
            // A pipe of its own, so that closing its only writer ends the input.
            int fds[2];
            if (pipe(fds) != 0 || dup2(fds[0], 0) != 0) _exit(6);
            if (write(fds[1], "last", 4) != 4) _exit(7);  // no newline before the end
            close(fds[1]);
            char line[GAME_LINE_SIZE];
            if (!input_line_ready()) _exit(1);
            if (!read_input_line(line, GAME_LINE_SIZE) || std::strcmp(line, "last") != 0) _exit(2);
            if (!input_line_ready()) _exit(3);
            if (read_input_line(line, GAME_LINE_SIZE)) _exit(4);
            read_input_line_or_exit(line, GAME_LINE_SIZE);
            _exit(5);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

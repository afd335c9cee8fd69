// The real program on scripted input: start-up, commands, colours, castling and promotion input,
// take-backs, game ends, end of input and bad input. Sessions use the default clock (0 s), so the
// engine moves within a fraction of a second, and "easy" where the driver's own input loop should
// read the opponent's moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/session_runner.h"

namespace {

const std::string BANNER = "Welcome to the chess playing program Tessaline KEL 0.24\n";
const std::string HELP =
    "\nEnter moves in algebraic notation, e.g e2e4\n"
    "For kingside castling, enter O-O\n"
    "For queenside castling, enter O-O-O\n\n"
    "To quit game, enter exit. Tessaline will then write the\n"
    "current game into a file, \"chess.txt\", then exit\n";
const std::string WAITING = "*not* pondering..\n";
const std::string AT_START = "couldn't undo a move - at start of game\n";

void expect_clean_exit(const SessionResult& r) {
    EXPECT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.out;
}

// The move texts of the "move ..." lines, in order.
std::vector<std::string> moves_played(const std::string& out) {
    std::vector<std::string> moves;
    for (size_t at = out.find("move "); at != std::string::npos; at = out.find("move ", at + 1)) {
        if (at != 0 && out[at - 1] != '\n') continue;
        moves.push_back(out.substr(at + 5, out.find('\n', at) - at - 5));
    }
    return moves;
}

// The board diagrams in the output: each is the ten lines of twenty characters starting at an
// all-blank border line and ending with one.
std::vector<std::vector<std::string>> diagrams(const std::string& out) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        const size_t nl = out.find('\n', at);
        if (nl == std::string::npos) break;
        lines.push_back(out.substr(at, nl - at));
        at = nl + 1;
    }
    const std::string border(20, ' ');
    std::vector<std::vector<std::string>> found;
    for (size_t i = 0; i + 9 < lines.size(); ++i) {
        if (lines[i] != border || lines[i + 9] != border) continue;
        bool rows = true;
        for (size_t k = 1; k <= 8; ++k)
            rows = rows && lines[i + k].size() == 20 && lines[i + k].substr(0, 2) == "  ";
        if (!rows) continue;
        found.emplace_back(lines.begin() + i, lines.begin() + i + 10);
        i += 9;
    }
    return found;
}

const std::vector<std::string> WHITE_FIRST_MOVES = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                                    "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                                    "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
const std::vector<std::string> BLACK_FIRST_MOVES = {"a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6",
                                                    "d7d5", "e7e6", "e7e5", "f7f6", "f7f5", "g7g6", "g7g5",
                                                    "h7h6", "h7h5", "b8a6", "b8c6", "g8f6", "g8h6"};

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(SessionDriver, StartUpArguments) {
    // A first argument beginning with "-" ends the program silently; anything else is ignored.
    for (const char* arg : {"-h", "--version"}) {
        SessionOptions options;
        options.args = {arg, "more"};
        const SessionResult r = run_session_lines({"go"}, options);
        expect_clean_exit(r);
        EXPECT_EQ(r.out, "") << arg;
    }
    SessionOptions options;
    options.args = {"h", "-x"};
    const SessionResult r = run_session_lines({}, options);
    expect_clean_exit(r);
    EXPECT_EQ(r.out, BANNER);  // end of input while reading commands ends the program
}

TEST(SessionDriver, CommandsBeforeTheGame) {
    struct Case {
        std::vector<std::string> lines;
        std::string out;
    };
    const Case cases[] = {
        // Protocol lines with nothing to do and unknown commands are silent; case matters.
        {{"Help", "HELP", "xboard", "protover 1", "otim 100", "time 100", "random", "computer", "post",
          "result 1-0", "help"},
         BANNER + HELP},
        {{"quitting", "help"}, BANNER},  // matched over four characters
        {{"exit", "help"}, BANNER},
        {{"new", "new"}, BANNER + BANNER + BANNER},
    };
    for (const Case& c : cases) {
        const SessionResult r = run_session_lines(c.lines);
        expect_clean_exit(r);
        EXPECT_EQ(r.out, c.out) << c.lines.front();
    }
}

TEST(SessionDriver, LongAndMalformedLinesBeforeTheGame) {
    const std::vector<SessionStep> steps = {
        {"", std::string(5000, 'x')},
        {"", "help" + std::string(3000, '!')},  // cut, but still the help command
        {"", "e"},
        {"", ""},
        {"", "e2"},
        {"", "\x01\x02\xff\xfe"},
        {"", "   "},
        {"", "O-O+"},
        {"", "name foo bar"},
        {"", "force"},
        {"", "name tessaline"},
        {"", "~~~~~"},
        {"", "e2"},
        {"", std::string(700, 'z')},
        {"", "help", true},  // a last line without its newline still counts
    };
    const SessionResult r = run_session(steps);
    expect_clean_exit(r);
    EXPECT_EQ(r.out, BANNER + HELP + HELP);
}

TEST(SessionDriver, BadInputWhileWaitingIsIgnored) {
    const SessionResult r = run_session({
        {"", "easy"},
        {"", "go"},
        {WAITING, std::string(300, 'x')},
        {"", "e7e4"},
        {"", "e7"},
        {"", ""},
        {"", "zzzz"},
        {"", "a1a1"},
        {"", "level 40 5 0"},
        {"", "go"},
        {"", "e7e5" + std::string(200, ' ')},  // cut to the buffer: still e7e5
        {WAITING, ""},
    });
    expect_clean_exit(r);
    const auto moves = moves_played(r.out);
    ASSERT_EQ(moves.size(), 2u) << r.out;
    // Nothing at all is printed for the lines that are not moves.
    EXPECT_EQ(r.out.find(WAITING) + WAITING.size(), r.out.find("move " + moves[1]));
}

TEST(SessionDriver, ColourLogic) {
    struct Case {
        std::vector<std::string> lines;
        const std::vector<std::string>* legal;
    };
    const Case cases[] = {
        {{"easy", "go"}, &WHITE_FIRST_MOVES},           // "go" alone: the engine plays white
        {{"easy", "e2e4"}, &BLACK_FIRST_MOVES},         // a first move: it answers as black
        {{"easy", "black", "go"}, &BLACK_FIRST_MOVES},  // black to move, the engine takes it
        {{"easy", "black", "white", "go"}, &WHITE_FIRST_MOVES},
    };
    for (const Case& c : cases) {
        std::vector<SessionStep> steps;
        for (const auto& line : c.lines) steps.push_back({"", line});
        steps.push_back({WAITING, "quit"});
        const SessionResult r = run_session(steps);
        expect_clean_exit(r);
        const auto moves = moves_played(r.out);
        ASSERT_EQ(moves.size(), 1u) << r.out;
        EXPECT_TRUE(contains(*c.legal, moves[0])) << moves[0] << " after " << c.lines.back();
        EXPECT_NE(r.out.find("move " + moves[0] + "\nStatic eval is "), std::string::npos);
    }
}

TEST(SessionDriver, ForceThenGoPlaysBlackOnATurnedBoard) {
    // After 1.e4 f5 2.Qh5+ black has one legal move; the engine finds it only if the board was
    // turned so that its black pieces stand at the bottom. "white" is ignored in force mode.
    const SessionResult r = run_session({
        {"", "easy"},
        {"", "force"},
        {"", "e2e4"},
        {"", "white"},
        {"", "f7f5"},
        {"", "d1h5"},
        {"", "go"},
        {WAITING, "undo"},
    });
    expect_clean_exit(r);
    EXPECT_EQ(r.out.substr(0, r.out.find("Static eval is ")),
              BANNER + "Only one move..making it straight away..\nmove g7g6\n");
    // The take-back first shows the current board: black (the engine, upper case) at the bottom,
    // files from h to a.
    const auto boards = diagrams(r.out);
    ASSERT_GE(boards.size(), 1u) << r.out;
    EXPECT_EQ(boards[0][1], "  r n b k . b n r   ");
    EXPECT_EQ(boards[0][4], "  . . . p . . . .   ");
    EXPECT_EQ(boards[0][5], "  q . P . . . . .   ");
    EXPECT_EQ(boards[0][6], "  . P . . . . . .   ");
    EXPECT_EQ(boards[0][7], "  P . . P P P P P   ");
    EXPECT_EQ(boards[0][8], "  R N B K Q B N R   ");
}

// Castling in each spelling: the opponent castles, the engine answers, a take-back returns to the
// position before the castle, and the next spelling is tried there.
struct CastleCase {
    std::vector<std::string> setup;  // force-mode moves; the engine then plays the side to move
    std::vector<std::string> spellings;
    int castled_row;  // diagram line of the opponent's back rank
    std::string castled_rank;
};

void expect_castles(const CastleCase& c) {
    std::vector<SessionStep> steps = {{"", "easy"}, {"", "force"}};
    for (const auto& move : c.setup) steps.push_back({"", move});
    steps.push_back({"", "go"});
    // The first castle answers the engine's move; later ones follow a take-back, which prints no
    // waiting line.
    for (size_t i = 0; i < c.spellings.size(); ++i) {
        steps.push_back({i == 0 ? WAITING : "", c.spellings[i]});
        steps.push_back({WAITING, "undo"});
    }
    steps.push_back({"", "quit"});
    const SessionResult r = run_session(steps);
    expect_clean_exit(r);
    // One answer to the set-up and one to each castle.
    ASSERT_EQ(moves_played(r.out).size(), c.spellings.size() + 1) << r.out;
    // Each take-back shows the board after the castle and the answer, then the board before it.
    const auto boards = diagrams(r.out);
    ASSERT_EQ(boards.size(), 2 * c.spellings.size()) << r.out;
    for (size_t i = 0; i < c.spellings.size(); ++i) {
        EXPECT_EQ(boards[2 * i][c.castled_row], c.castled_rank) << c.spellings[i];
        EXPECT_EQ(boards[2 * i + 1], boards[1]) << c.spellings[i];
    }
}

TEST(SessionDriver, CastlingKingSideAsBlack) {
    expect_castles({{"e2e3", "g8f6", "a2a3", "g7g6", "b2b3", "f8g7"},
                    {"O-O", "o-o", "OO", "oo", "e8g8", "e8g8extra"},
                    1,
                    "  r n b q . r k .   "});
}

TEST(SessionDriver, CastlingQueenSideAsBlack) {
    expect_castles({{"e2e3", "b8c6", "a2a3", "d7d6", "h2h3", "c8e6", "g2g3", "d8d7"},
                    {"O-O-O", "o-o-o", "OOO", "ooo", "e8c8"},
                    1,
                    "  . . k r . b n r   "});
}

TEST(SessionDriver, CastlingAsWhite) {
    // Engine black: the opponent's king-side castle, seen from black, is on the top line h1..a1.
    expect_castles(
        {{"e2e3", "a7a6", "g1f3", "b7b6", "f1e2"}, {"O-O", "e1g1", "oo"}, 1, "  . k r . q b n r   "});
}

TEST(SessionDriver, PromotionSuffix) {
    // A white pawn put on b7 by force mode; black (the engine) must answer the check with g7g6,
    // then the pawn takes the rook on a8 and becomes the piece typed.
    const std::pair<std::string, char> cases[] = {{"b7a8n", 'n'}, {"b7a8", 'q'}};
    for (const auto& [move, piece] : cases) {
        const SessionResult r = run_session({
            {"", "easy"},
            {"", "force"},
            {"", "e2e4"},
            {"", "f7f5"},
            {"", "a2b7"},
            {"", "a7a6"},
            {"", "d1h5"},
            {"", "go"},
            {WAITING, move},
            {WAITING, "undo"},
        });
        expect_clean_exit(r);
        ASSERT_EQ(moves_played(r.out).size(), 2u) << r.out;
        const auto boards = diagrams(r.out);
        ASSERT_GE(boards.size(), 1u) << r.out;
        // a8 is the right-hand end of the engine's back rank.
        EXPECT_EQ(boards[0][8].substr(16), std::string(1, piece) + "   ") << move;
    }
}

TEST(SessionDriver, EnginePromotionIsAnnouncedWithQ) {
    // A white pawn on b7 next to black's rook and bishop: the engine (white) takes and promotes.
    const SessionResult r = run_session({
        {"", "easy"},
        {"", "force"},
        {"", "a2b7"},
        {"", "h7h6"},
        {"", "go"},
        {WAITING, "quit"},
    });
    expect_clean_exit(r);
    const auto moves = moves_played(r.out);
    ASSERT_EQ(moves.size(), 1u) << r.out;
    EXPECT_TRUE(moves[0] == "b7a8q" || moves[0] == "b7c8q") << moves[0];
}

TEST(SessionDriver, UndoAtTheStart) {
    // The engine moved first in a fresh process: only one snapshot exists.
    const SessionResult r = run_session({{"", "easy"}, {"", "go"}, {WAITING, "undo"}, {AT_START, "remove"}});
    expect_clean_exit(r);
    const std::string after = r.out.substr(r.out.find(WAITING) + WAITING.size());
    const auto boards = diagrams(after);
    ASSERT_EQ(boards.size(), 2u) << r.out;
    EXPECT_EQ(boards[0], boards[1]);  // the position did not change
    EXPECT_EQ(count_occurrences(after, AT_START), 2);
    EXPECT_EQ(after.size(), 2 * (10 * 21 + AT_START.size()));  // nothing else printed
}

TEST(SessionDriver, UndoTwiceGoesBackTwoFullMoves) {
    const SessionResult r = run_session({
        {"", "easy"},
        {"", "go"},
        {WAITING, "b8c6"},
        {WAITING, "g8f6"},
        {WAITING, "undo"},
        {"", "UNDO"},
        {"", "b8c6"},  // legal again one move after the start
        {WAITING, "quit"},
    });
    expect_clean_exit(r);
    ASSERT_EQ(moves_played(r.out).size(), 4u) << r.out;
    const auto boards = diagrams(r.out);
    ASSERT_EQ(boards.size(), 4u) << r.out;
    // Current board, one move back, that board again before the second take-back, two moves back.
    EXPECT_NE(boards[0], boards[1]);
    EXPECT_EQ(boards[1], boards[2]);
    EXPECT_EQ(boards[3][1], "  r n b q k b n r   ");
    EXPECT_EQ(boards[3][2], "  p p p p p p p p   ");
    EXPECT_EQ(boards[1][1], "  r . b q k b n r   ");
}

TEST(SessionDriver, NewGameKeepsTheHistory) {
    // The snapshot history survives "new": a take-back after the first move of the second game
    // reaches the position the first game's move left.
    const SessionResult r = run_session({
        {"", "easy"},
        {"", "go"},
        {WAITING, "new"},
        {"", "go"},
        {WAITING, "undo"},
    });
    expect_clean_exit(r);
    EXPECT_EQ(count_occurrences(r.out, BANNER), 2);
    EXPECT_EQ(moves_played(r.out).size(), 2u) << r.out;
    EXPECT_EQ(count_occurrences(r.out, AT_START), 0) << r.out;
    EXPECT_EQ(diagrams(r.out).size(), 2u) << r.out;
}

TEST(SessionDriver, ThirdRepetitionIsADraw) {
    // Force mode clears the board with the white queen, leaving white Ka1 against black Kh8,
    // Rh2 and Bh6: the engine's king can only step between a1 and b1, and black answers Kg8/Kh8.
    std::vector<SessionStep> steps = {{"", "easy"}, {"", "force"}};
    std::string queen = "d1";
    for (const char* target :
         {"a1", "b1", "c1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
          "b8", "d8", "f8", "g8", "h8", "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7"}) {
        steps.push_back({"", queen + target});
        queen = target;
    }
    for (const char* move : {"a8h7", "h7h2", "c8h6", "e8h8", "e1a1"}) steps.push_back({"", move});
    steps.push_back({"", "go"});
    for (int i = 0; i < 6; ++i) steps.push_back({WAITING, i % 2 == 0 ? "h8g8" : "g8h8"});
    const SessionResult r = run_session(steps);
    expect_clean_exit(r);
    const auto moves = moves_played(r.out);
    const std::vector<std::string> expected = {"a1b1", "b1a1", "a1b1", "b1a1", "a1b1", "b1a1", "a1b1"};
    EXPECT_EQ(moves, expected) << r.out;
    // The seventh move repeats the placement of the first, third and fifth: no evaluation line,
    // the result, and a new game.
    EXPECT_EQ(r.out.substr(r.out.rfind("move ")), "move a1b1\n1/2-1/2 {Draw by repetition}\n" + BANNER);
    EXPECT_EQ(count_occurrences(r.out, "Only one move..making it straight away..\n"), 7);
}

TEST(SessionDriver, BareKingsAreADrawAfterTheEnginesMove) {
    // The white queen clears the board in force mode and is taken by the black king: the engine
    // (white) searches its king move, announces it, then declares the draw.
    // Each forced move costs the clock 0.1 s; a clock below 0 would stop the search at its third
    // iteration, too shallow for the draw test, so the clock gets a minute.
    std::vector<std::string> lines = {"level 0 1 0", "force"};
    std::string queen = "d1";
    for (const char* target :
         {"a1", "b1", "c1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2", "a8",
          "b8", "c8", "f8", "g8", "h8", "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7", "d8"}) {
        lines.push_back(queen + target);
        queen = target;
    }
    lines.push_back("e8d8");
    lines.push_back("go");
    const SessionResult r = run_session_lines(lines);
    expect_clean_exit(r);
    const auto moves = moves_played(r.out);
    ASSERT_EQ(moves.size(), 1u) << r.out;
    EXPECT_EQ(moves[0].substr(0, 2), "e1");
    EXPECT_EQ(r.out.substr(r.out.find("move ")),
              "move " + moves[0] + "\n1/2-1/2 {insufficient material}\n" + BANNER);
}

TEST(SessionDriver, NoLegalMoveForTheEngine) {
    struct Case {
        std::vector<std::string> moves;
        std::string result;
    };
    const Case cases[] = {
        // Fool's mate: the engine (white) is mated.
        {{"f2f3", "e7e5", "g2g4", "d8h4"}, "resign\n"},
        // Loyd's ten-move stalemate: the engine (black) has no move and is not in check.
        {{"e2e3", "a7a5", "d1h5", "a8a6", "h5a5", "h7h5", "h2h4", "a6h6", "a5c7", "f7f6", "c7d7", "e8f7",
          "d7b7", "d8d3", "b7b8", "d3h7", "b8c8", "f7g6", "c8e6"},
         "1/2-1/2 {Stalemate}\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"force"};
        lines.insert(lines.end(), c.moves.begin(), c.moves.end());
        lines.push_back("go");
        const SessionResult r = run_session_lines(lines);
        expect_clean_exit(r);
        // The game ends with its result and the next one starts.
        EXPECT_EQ(r.out, BANNER + c.result + BANNER);
    }
}

TEST(SessionDriver, EndOfInputWhileWaitingForAMove) {
    const SessionResult r = run_session({{"", "easy"}, {"", "e2e4"}});
    expect_clean_exit(r);
    EXPECT_EQ(moves_played(r.out).size(), 1u) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - WAITING.size()), WAITING);
}

}  // namespace

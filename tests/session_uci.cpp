// The Universal Chess Interface with the real program: the handshake, positions (start position and
// FEN, with and without moves, a game continued move by move), every "go" mode held to its limit,
// "stop", pondering with "ponderhit" and with "stop", the options acting, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/strength.h"
#include "control/time_manager.h"
#include "position/keys.h"
#include "position/tt.h"
#include "search/tablebase.h"
#include "support/book_scratch.h"
#include "support/control_match.h"
#include "support/position_fixture.h"
#include "support/record.h"
#include "support/session_runner.h"
#include "support/syzygy_scratch.h"

namespace {

const std::string BANNER = "Welcome to the chess playing program Tessaline KEL 0.24\n";
const std::string HANDSHAKE =
    "id name Tessaline KEL 0.24\n"
    "id author the Tessaline developers\n"
    "option name Ponder type check default false\n"
    "option name OwnBook type check default true\n"
    "option name Clear Hash type button\n"
    "option name Hash type spin default 72 min 1 max 65536\n"
    "option name Threads type spin default 1 min 1 max 256\n"
    "option name Move Overhead type spin default 10 min 0 max 5000\n"
    "option name Learn type check default true\n"
    "option name BookFile type string default <empty>\n"
    "option name BookBestMove type check default false\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_Elo type spin default 1900 min 1350 max 1900\n"
    "option name MultiPV type spin default 1 min 1 max 256\n"
    "option name UCI_ShowWDL type check default false\n" +
    std::string(tablebases_built() ? "option name SyzygyPath type string default <empty>\n"
                                     "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
                                     "option name Syzygy50MoveRule type check default true\n"
                                     "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n"
                                   : "") +
    "uciok\n";
const char* const MATE_IN_ONE = "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";  // a1a8 mates

// A UCI session: "uci" first, then the steps; generous time, since the machine may be loaded.
SessionResult uci_session(std::vector<SessionStep> steps, SessionOptions options = {}) {
    steps.insert(steps.begin(), {"", "uci"});
    options.timeout_seconds = 120;
    return run_session(steps, options);
}

// One position searched once, then "quit".
SessionResult search_once(const std::string& position, const std::string& go) {
    return uci_session({{"", position}, {"", go}, {"bestmove", "quit"}});
}

std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The moves of every "bestmove" line, in order.
std::vector<std::string> best_moves(const std::string& out) {
    std::vector<std::string> moves;
    for (const std::string& line : lines_of(out))
        if (starts_with(line, "bestmove ")) moves.push_back(line.substr(9, line.find(' ', 9) - 9));
    return moves;
}

// The number after `word` on an info line, or -1.
long long info_number(const std::string& line, const std::string& word) {
    const size_t at = line.find(" " + word + " ");
    if (at == std::string::npos) return -1;
    return std::stoll(line.substr(at + word.size() + 2));
}

// The thinking lines ("info depth ..."), without their time and speed, which vary from run to run.
std::vector<std::string> thinking(const std::string& out) {
    std::vector<std::string> kept;
    for (const std::string& line : lines_of(out)) {
        if (!starts_with(line, "info depth ")) continue;
        const size_t nps = line.find(" nps ");
        const size_t pv = line.find(" pv ");
        kept.push_back(line.substr(0, nps) + (pv == std::string::npos ? "" : line.substr(pv)));
    }
    return kept;
}

// Does a line of out start with `start` and hold `part`?
bool has_line(const std::string& out, const std::string& start, const std::string& part) {
    for (const std::string& line : lines_of(out))
        if (starts_with(line, start) && line.find(part) != std::string::npos) return true;
    return false;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A running engine spoken to line by line, for the timed cases.
class UciEngine : public ::testing::Test {
   protected:
    void SetUp() override {
        const std::string dir = make_scratch_dir();
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(start_engine(engine_, ENGINE_SMALL_PATH, dir));
        send_line(engine_, "uci");
        ASSERT_FALSE(wait_for_line(engine_, {"uciok"}, 60).empty()) << engine_.out;
        ready();
    }
    void TearDown() override { EXPECT_EQ(stop_engine(engine_), 0); }

    // Waits until everything sent so far has been dealt with.
    void ready() {
        send_line(engine_, "isready");
        ASSERT_EQ(wait_for_line(engine_, {"readyok"}, 60), "readyok") << engine_.out;
    }
    // Sends "go ..." and returns the seconds until "bestmove"; the line itself goes to `best`.
    double timed_go(const std::string& go, std::string& best, double timeout = 60) {
        const auto start = std::chrono::steady_clock::now();
        send_line(engine_, go);
        best = wait_for_line(engine_, {"bestmove"}, timeout);
        return seconds_since(start);
    }

    EngineProcess engine_;
};

// What a search may take beyond its limit: time is charged in steps of just over 100 ms, and the
// process needs a moment to print and be read on a busy machine.
constexpr double TIME_MARGIN = 0.25;

// ---- Handshake, start and end ---------------------------------------------------------------------

TEST(UciHandshake, IdentifiesOffersItsOptionsAndIsReady) {
    const SessionResult r = uci_session({{"", "isready"}, {"", "quit"}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, BANNER + HANDSHAKE + "readyok\n");
}

TEST(UciHandshake, OnlyAFirstLineUciStartsIt) {
    // Later, "uci" is what it always was to the console: a line that is no move.
    const SessionResult r = run_session_lines({"xboard", "uci", "isready", "quit"});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, BANNER);
}

TEST(UciHandshake, EndOfInputEndsTheProgramWhetherWaitingOrSearching) {
    const SessionResult waiting = uci_session({{"", "isready"}});
    ASSERT_FALSE(waiting.timed_out);
    EXPECT_EQ(waiting.exit_status, 0);
    const SessionResult searching =
        uci_session({{"", "position startpos"}, {"", "go infinite"}, {"info depth 4 ", ""}});
    ASSERT_FALSE(searching.timed_out);
    EXPECT_EQ(searching.exit_status, 0);
    EXPECT_EQ(best_moves(searching.out).size(), 0u) << searching.out;
}

// ---- Positions --------------------------------------------------------------------------------------

// Each case is a game as an interface sends it: position commands in order, each searched briefly,
// and the last one searched deep enough to find the only mate.
struct PositionCase {
    const char* name;
    std::vector<std::string> positions;
    const char* mate;
};

const PositionCase POSITION_CASES[] = {
    {"FenWithoutMoves", {MATE_IN_ONE}, "a1a8"},
    {"FenWithMoves", {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1 moves g8h8"}, "a1a8"},
    {"StartWithMoves", {"position startpos moves f2f3 e7e5 g2g4"}, "d8h4"},
    {"GameMoveByMove",
     {"position startpos", "position startpos moves f2f3", "position startpos moves f2f3 e7e5",
      "position startpos moves f2f3 e7e5 g2g4"},
     "d8h4"},
    {"TakenBackAndPlayedOtherwise",
     {"position startpos moves f2f3 e7e5 g2g4 d8h4", "position startpos moves f2f3 e7e6",
      "position startpos moves f2f3 e7e6 g2g4"},
     "d8h4"},
    {"FenAfterAStartGame", {"position startpos moves e2e4 e7e5", MATE_IN_ONE}, "a1a8"},
    {"BlanksAnywhere", {"  position \t startpos   moves f2f3  e7e5\tg2g4  "}, "d8h4"},
};

class UciPositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(UciPositions, SearchesThePositionTheInterfaceMeant) {
    std::vector<SessionStep> steps;
    for (const std::string& position : GetParam().positions) {
        steps.push_back({"", position});
        steps.push_back({"", "go depth 2"});
        steps.push_back({"bestmove", ""});
        steps.back().raw = true;
    }
    steps.push_back({"", "go depth 4"});
    steps.push_back({"bestmove", "quit"});
    const SessionResult r = uci_session(steps);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(count_occurrences(r.out, "info string"), 0) << r.out;
    const std::vector<std::string> moves = best_moves(r.out);
    ASSERT_EQ(moves.size(), GetParam().positions.size() + 1) << r.out;
    EXPECT_EQ(moves.back(), GetParam().mate) << r.out;
    EXPECT_NE(r.out.find("score mate 1 "), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Games, UciPositions, ::testing::ValuesIn(POSITION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A FEN with moves (castles both ways, en passant, promotions, rights given up) must leave exactly
// the position of the FEN written after them: a fresh engine searches both the same way, node for
// node.
// However a position arrives, its history is the same: after a game searched as white, a game sent
// whole in one "position" for black keeps its repetitions, and the third one is taken as a draw.
TEST(Uci, HistoryOfAPositionSentWholeCountsRepetitions) {
    const std::string drawn =
        "position fen 4k3/8/8/8/8/8/8/Q3K3 w - - 0 1 moves a1a2 e8d8 a2a1 d8e8 a1a2 e8d8 a2a1";
    const SessionResult r = uci_session({{"", "position startpos"},
                                         {"", "go depth 3"},
                                         {"bestmove", "ucinewgame"},
                                         {"", drawn},
                                         {"", "go depth 6"},
                                         {"bestmove", "quit"}});
    EXPECT_FALSE(r.timed_out);
    const std::vector<std::string> moves = best_moves(r.out);
    ASSERT_EQ(moves.size(), 2u) << r.out;
    EXPECT_EQ(moves[1], "d8e8") << r.out;
}

struct SameAsFenCase {
    const char* name;
    const char* with_moves;
    const char* fen_after;
};

const SameAsFenCase SAME_AS_FEN_CASES[] = {
    {"CastlesEnPassantPromotion",
     "position fen r3k2r/6P1/8/8/3p4/8/4P3/R3K2R w KQkq - 0 1 moves e2e4 d4e3 e1g1 e8c8 g7h8q d8h8",
     "position fen 2k4r/8/8/8/8/4p3/8/R4RK1 w - - 0 4"},
    {"RightsGivenUpByRookMoves",
     "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves h1h2 h8h7 h2g2 h7g7",
     "position fen r3k3/6r1/8/8/8/8/6R1/R3K3 w Qq - 4 3"},
    {"BlackToMoveAfterUnderpromotion", "position fen 8/1P5k/8/8/8/8/6p1/4K3 w - - 0 1 moves b7b8n g2g1r",
     "position fen 1N6/7k/8/8/8/8/8/4K1r1 w - - 0 2"},
};

class UciSameAsFen : public ::testing::TestWithParam<SameAsFenCase> {};

TEST_P(UciSameAsFen, SearchesNodeForNodeAlike) {
    const SessionResult moved = search_once(GetParam().with_moves, "go depth 7");
    const SessionResult set = search_once(GetParam().fen_after, "go depth 7");
    ASSERT_FALSE(moved.timed_out || set.timed_out);
    EXPECT_EQ(count_occurrences(moved.out, "info string"), 0) << moved.out;
    ASSERT_EQ(thinking(moved.out).size(), 7u) << moved.out;
    EXPECT_EQ(thinking(moved.out), thinking(set.out)) << moved.out << "\n----\n" << set.out;
    EXPECT_EQ(best_moves(moved.out), best_moves(set.out));
}

INSTANTIATE_TEST_SUITE_P(Positions, UciSameAsFen, ::testing::ValuesIn(SAME_AS_FEN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Bad input -----------------------------------------------------------------------------------

// Every bad line gets a note and changes nothing: the mate in one stays on the board, and the engine
// goes on answering. One conversation takes every line in turn, each followed by a search.
struct BadInputCase {
    const char* line;
    const char* note;
};

const BadInputCase BAD_INPUT_CASES[] = {
    {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "info string illegal position: "},
    {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
     "info string illegal position: "},
    {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w KQ - 0 1", "info string illegal position: "},
    {"position fen 7k/8/8/8/8/8/8/K6R w - - 0 1", "info string illegal position: "},
    {"position fen", "info string illegal position: "},
    {"position", "info string position needs startpos or fen"},
    {"position middlegame", "info string position needs startpos or fen"},
    {"position startpos e2e4", "info string unknown word e2e4 in position"},
    {"hello world", "info string unknown command hello ignored\ninfo string unknown command world ignored"},
    {"setoption name Hash value plenty", "info string option Hash takes 1 to 65536 MiB"},
    {"setoption name Hash", "info string option Hash takes 1 to 65536 MiB"},
    {"setoption name Threads value many", "info string option Threads takes 1 to 256"},
    {"setoption name Move Overhead value soon",
     "info string option Move Overhead takes 0 to 5000 milliseconds"},
    {"setoption name Contempt value 4", "info string unknown option Contempt"},
    {"setoption name Ponder value maybe", "info string option Ponder takes true or false"},
    {"setoption name OwnBook", "info string option OwnBook takes true or false"},
    {"setoption value true", "info string setoption needs a name"},
};

// The output in pieces, each ending with its "bestmove" line.
std::vector<std::string> per_search(const std::string& out) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t at = out.find("bestmove", from); at != std::string::npos; at = out.find("bestmove", from)) {
        const size_t end = out.find('\n', at);
        pieces.push_back(out.substr(from, end - from + 1));
        from = end + 1;
    }
    return pieces;
}

// One conversation over a table of cases: the first line, then for each case its lines, each case
// ending with a search; the output of each search, cut at its "bestmove" line, or nothing after a
// failure (timed out, a bad exit, a search missing), which is reported.
template <size_t N, class Case, class Lines>
std::vector<std::string> search_per_case(const std::string& first, const Case (&cases)[N],
                                         Lines lines_of_case) {
    std::vector<SessionStep> steps = {{"", first}};
    for (const Case& c : cases) {
        for (const std::string& line : lines_of_case(c)) steps.push_back({"", line});
        steps.push_back({"bestmove", ""});
        steps.back().raw = true;
    }
    steps.push_back({"", "quit"});
    const SessionResult r = uci_session(steps);
    EXPECT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0);
    std::vector<std::string> pieces = per_search(r.out);
    EXPECT_EQ(pieces.size(), N) << r.out;
    if (r.timed_out || pieces.size() != N) pieces.clear();
    return pieces;
}

TEST(UciBadInput, EachLineIsNotedAndChangesNothing) {
    const std::vector<std::string> pieces =
        search_per_case(MATE_IN_ONE, BAD_INPUT_CASES, [](const BadInputCase& c) {
            return std::vector<std::string>{c.line, "go depth 2"};
        });
    ASSERT_FALSE(pieces.empty());
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_NE(pieces[i].find(BAD_INPUT_CASES[i].note), std::string::npos)
            << BAD_INPUT_CASES[i].line << "\n"
            << pieces[i];
        EXPECT_EQ(best_moves(pieces[i]), std::vector<std::string>{"a1a8"}) << BAD_INPUT_CASES[i].line;
    }
}

// An illegal move inside a position command ends the line there: the moves before it stand (as in
// the interface's game), the refused move is named, and the search is of that position. Each case
// continues the conversation of the one before, so a line continuing the game on the board is
// checked as well as a fresh one.
struct IllegalMoveCase {
    const char* line;
    const char* refused;
    const char* best;  // the move of the position before the refused one
};

const IllegalMoveCase ILLEGAL_MOVE_CASES[] = {
    {"position startpos moves f2f3 e7e5 g2g4 e1e3", "e1e3", "d8h4"},            // Fool's mate stands
    {"position startpos moves f2f3 e7e5 g2g4 d8h4 e1f2 a7a6", "e1f2", "0000"},  // mated: no move
    {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1 moves e7e8q", "e7e8q", "a1a8"},
    {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1 moves a1a2extra", "a1a2extra", "a1a8"},
    {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1 moves g8h8 a1a9 h8g8", "a1a9", "a1a8"},
    {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1 moves g1f1 g8h8 f1e1 h8g8 e1g1", "e1g1", "a1a8"},
};

TEST(UciBadInputMore, AnIllegalMoveKeepsTheMovesBeforeIt) {
    const std::vector<std::string> pieces =
        search_per_case(MATE_IN_ONE, ILLEGAL_MOVE_CASES, [](const IllegalMoveCase& c) {
            return std::vector<std::string>{c.line, "go depth 4"};
        });
    ASSERT_FALSE(pieces.empty());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const IllegalMoveCase& c = ILLEGAL_MOVE_CASES[i];
        EXPECT_NE(pieces[i].find(std::string("info string illegal move ") + c.refused + ":"),
                  std::string::npos)
            << c.line << "\n"
            << pieces[i];
        EXPECT_EQ(best_moves(pieces[i]), std::vector<std::string>{c.best}) << c.line << "\n" << pieces[i];
    }
}

TEST(UciBadInputMore, OverlongLinesBinaryAndUnknownWordsDoNotStopTheEngine) {
    std::string game = "position startpos moves";
    for (int i = 0; i < 1000; ++i) game += i % 2 == 0 ? " g1f3 g8f6 f3g1 f6g8" : " b1c3 b8c6 c3b1 c6b8";
    const std::string huge(40000, 'x');
    const std::string binary("\x01\xff\x7f position \x00 go", 17);
    const SessionResult r = uci_session({{"", game},  // 4000 moves: longer than a line may be
                                         {"", huge},
                                         {"", binary},
                                         {"", "joho isready"},
                                         {"readyok", MATE_IN_ONE},
                                         {"", "go depth 2 searchmoves a1a2 mate x sideways"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(count_occurrences(r.out, "info string line longer than 16382 characters ignored"), 2) << r.out;
    EXPECT_NE(r.out.find("info string unknown command joho ignored\nreadyok"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("info string go mate needs a number"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("info string unknown word x in go ignored"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("info string unknown word sideways in go ignored"), std::string::npos) << r.out;
    // The only root move allowed is played, the mate next to it notwithstanding.
    EXPECT_EQ(best_moves(r.out), std::vector<std::string>{"a1a2"}) << r.out;
}

TEST(UciBadInputMore, AWholeLongGameFitsOneLine) {
    // 800 plies of knights going back and forth: about 4000 characters, then the mate of Fool's mate.
    std::string game = "position startpos moves";
    for (int i = 0; i < 200; ++i) game += " g1f3 g8f6 f3g1 f6g8";
    const SessionResult r = search_once(game + " f2f3 e7e5 g2g4", "go depth 3");
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(count_occurrences(r.out, "info string"), 0) << r.out;
    EXPECT_EQ(best_moves(r.out), std::vector<std::string>{"d8h4"}) << r.out;
}

// Numbers beyond their bounds saturate there; a word where a number belongs is noted.
struct GoNumberCase {
    const char* go;
    const char* note;  // "" for none
    int last_depth;    // deepest thinking line; -1 for no check
};

const GoNumberCase GO_NUMBER_CASES[] = {
    {"go depth 0", "", 1},
    {"go depth -7", "", 1},
    {"go depth 99999999999999999999999 nodes 5000", "", -1},
    {"go depth 3 nodes 99999999999999999999", "", 3},
    // Beyond 2^31 and 2^32: a count a 32-bit limit would wrap to a negative number or to 1000 nodes.
    {"go depth 5 nodes 2147484148", "", 5},
    {"go depth 5 nodes 4294968296", "", 5},
    {"go depth 2 nodes -5", "", -1},
    {"go depth 3 wtime", "info string go wtime needs a number", 3},
    {"go depth 3 movestogo x", "info string go movestogo needs a number", 3},
    {"go wtime 99999999999999999999 btime 1 winc 99999999999999999999 movestogo 99999999999", "", -1},
    {"go wtime -100 btime -100 winc -5 binc -5", "", -1},
    {"go movetime -3", "", -1},
    {"go movetime 0 depth 2", "", -1},
};

TEST(UciGoNumbers, SaturateOrAreNoted) {
    const std::vector<std::string> pieces =
        search_per_case("position startpos moves e2e4", GO_NUMBER_CASES,
                        [](const GoNumberCase& c) { return std::vector<std::string>{c.go}; });
    ASSERT_FALSE(pieces.empty());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const GoNumberCase& c = GO_NUMBER_CASES[i];
        if (c.note[0] != '\0') {
            EXPECT_NE(pieces[i].find(c.note), std::string::npos) << c.go << "\n" << pieces[i];
        } else {
            EXPECT_EQ(count_occurrences(pieces[i], "info string"), 0) << c.go << "\n" << pieces[i];
        }
        if (c.last_depth > 0) {
            const std::vector<std::string> lines = thinking(pieces[i]);
            ASSERT_FALSE(lines.empty()) << c.go << "\n" << pieces[i];
            EXPECT_EQ(info_number(lines.back(), "depth"), c.last_depth) << c.go;
        }
    }
}

// ---- Searching --------------------------------------------------------------------------------------

TEST(UciSearch, ThinkingLinesAreTheSideToMovesAndEndWithTheTotals) {
    // Black to move, mated next move: the score is black's, in moves.
    const SessionResult r = uci_session({{"", "position fen k7/8/2K5/1Q6/8/8/8/8 b - - 0 1"},
                                         {"", "go depth 3"},
                                         {"bestmove", MATE_IN_ONE},
                                         {"", "go depth 3"},
                                         {"bestmove", "position fen 8/5P1k/8/8/8/8/8/K7 w - - 0 1"},
                                         {"", "go depth 5"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    const std::vector<std::string> lines = lines_of(r.out);
    int depth_lines = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!starts_with(lines[i], "info depth ") && !starts_with(lines[i], "info nodes ")) continue;
        depth_lines += starts_with(lines[i], "info depth ");
        for (const char* word : {" score ", " nodes ", " nps ", " time "})
            EXPECT_NE(lines[i].find(word), std::string::npos) << lines[i];
        // The deepest the iteration went, right after its depth, never less.
        const long long depth = info_number(lines[i], "depth");
        EXPECT_NE(lines[i].find(" depth " + std::to_string(depth) + " seldepth "), std::string::npos)
            << lines[i];
        EXPECT_GE(info_number(lines[i], "seldepth"), depth) << lines[i];
        EXPECT_LT(info_number(lines[i], "seldepth"), 64) << lines[i];
    }
    EXPECT_GE(depth_lines, 9);
    EXPECT_TRUE(has_line(r.out, "info depth 3 seldepth ", " score mate -1 ")) << r.out;
    EXPECT_TRUE(has_line(r.out, "info depth 3 seldepth ", " score mate 1 ")) << r.out;
    // The only move of the mated side is still played; the pawn promotes with its letter.
    EXPECT_EQ(best_moves(r.out), (std::vector<std::string>{"a8a7", "a1a8", "f7f8q"})) << r.out;
    EXPECT_NE(r.out.find(" pv f7f8q"), std::string::npos) << r.out;
    // Every bestmove comes right after the totals.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!starts_with(lines[i], "bestmove")) continue;
        EXPECT_TRUE(starts_with(lines[i - 1], "info nodes ")) << lines[i - 1];
    }
}

TEST(UciSearch, NoLegalMoveAnswersTheNullMove) {
    const SessionResult r = uci_session({{"", "position startpos moves f2f3 e7e5 g2g4 d8h4"},
                                         {"", "go depth 3"},
                                         {"bestmove", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"},
                                         {"", "go wtime 1000 btime 1000"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_NE(r.out.find("info depth 0 score mate 0\ninfo nodes"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("info depth 0 score cp 0\ninfo nodes"), std::string::npos) << r.out;
    EXPECT_EQ(best_moves(r.out), (std::vector<std::string>{"0000", "0000"})) << r.out;
}

// Analysing or pondering a position without a move: the score is there at once, so that an
// interface drops what it showed of the position before; the move waits for "stop" or "ponderhit".
// With several lines the score carries the best line's rank.
TEST(UciSearch, NoLegalMoveIsToldAtOnceWhileTheMoveWaits) {
    const char* const told[] = {"info depth 0 score mate 0\n", "info depth 0 score cp 0\n",
                                "info depth 0 multipv 1 score cp 0\n"};
    // Each release is sent only once the score is out; a score held back until then never comes.
    SessionOptions options;
    options.timeout_seconds = 20;
    const SessionResult r = run_session({{"", "uci"},
                                         {"", "position startpos moves f2f3 e7e5 g2g4 d8h4"},
                                         {"", "go infinite"},
                                         {told[0], "isready"},
                                         {"readyok", "stop"},
                                         {"bestmove", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"},
                                         {"", "go ponder wtime 1000 btime 1000"},
                                         {told[1], "ponderhit"},
                                         {"bestmove", "setoption name MultiPV value 3"},
                                         {"", "go infinite"},
                                         {told[2], "stop"},
                                         {"bestmove", "quit"}},
                                        options);
    ASSERT_FALSE(r.timed_out) << r.out;
    const std::vector<std::string> pieces = per_search(r.out);
    ASSERT_EQ(pieces.size(), 3u) << r.out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_NE(pieces[i].find(std::string(told[i]) + (i == 0 ? "readyok\n" : "") + "info nodes "),
                  std::string::npos)
            << pieces[i];
        EXPECT_EQ(count_occurrences(pieces[i], "info depth 0 "), 1) << pieces[i];
        EXPECT_EQ(best_moves(pieces[i]), std::vector<std::string>{"0000"}) << pieces[i];
    }
}

// The search never makes an en-passant capture, so where it is the one legal move (here the only
// answer to the double step's check) the engine plays it instead of a move from an empty list.
TEST(UciSearch, AnEnPassantCaptureThatIsTheOnlyMoveIsPlayed) {
    const SessionResult r =
        uci_session({{"", "position fen 4R3/8/5R2/3k4/1K1pP3/8/3B4/8 b - e3 0 1"},
                     {"", "go depth 4"},
                     {"bestmove", "position fen 4R3/8/5R2/3k4/1K1p4/8/3BP3/8 w - - 0 1 moves e2e4"},
                     {"", "go wtime 1000 btime 1000"},
                     {"bestmove", "position fen 8/3b4/8/1k1Pp3/3K4/5r2/8/4r3 w - e6 0 1"},
                     {"", "go depth 4"},
                     {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(best_moves(r.out), (std::vector<std::string>{"d4e3", "d4e3", "d5e6"})) << r.out;
}

TEST(UciSearch, IsreadyIsAnsweredWhileTheSearchGoesOn) {
    // From the start position depth 5 to 7 takes a millisecond or two, so the answer may come
    // after any depth: the search must only go deeper after it, whichever depth that is.
    const SessionResult r = uci_session({{"", "position startpos"},
                                         {"", "go infinite"},
                                         {"info depth 5 ", "isready"},
                                         {"readyok\n", ""},
                                         {"info depth ", "stop"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    const size_t ready = r.out.find("readyok\n");
    ASSERT_NE(ready, std::string::npos) << r.out;
    long long depth_before = -1;
    for (const std::string& line : lines_of(r.out.substr(0, ready)))
        if (starts_with(line, "info depth "))
            depth_before = std::max(depth_before, info_number(line, "depth"));
    EXPECT_GE(depth_before, 5) << r.out;
    // The search went on after the answer, deeper, until the stop.
    const size_t after = r.out.find("info depth ", ready);
    ASSERT_NE(after, std::string::npos) << r.out;
    EXPECT_GT(info_number(r.out.substr(after, r.out.find('\n', after) - after), "depth"), depth_before)
        << r.out;
    EXPECT_GT(r.out.find("bestmove"), after) << r.out;
    EXPECT_EQ(best_moves(r.out).size(), 1u);
}

TEST(UciSearch, InfiniteAndPonderSearchesAnswerOnlyWhenReleased) {
    // Two bare kings: the search runs out of depth at once, yet the move waits for "stop" or
    // "ponderhit"; "isready" is answered meanwhile, and "ponderhit" alone releases nothing.
    const char* kings = "position fen 8/8/3k4/8/8/3K4/8/8 w - - 0 1";
    const SessionResult r = uci_session({{"", kings},
                                         {"", "go infinite"},
                                         {"info depth 40 ", "isready"},
                                         {"readyok", "ponderhit"},
                                         {"", "isready"},
                                         {"readyok", "stop"},
                                         {"bestmove", "go ponder"},
                                         {"Erk! Max search depth reached", "isready"},
                                         {"readyok", "ponderhit"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(best_moves(r.out).size(), 2u) << r.out;
    // Nothing but protocol lines: the depth remark comes as an info string.
    for (const std::string& line : lines_of(r.out.substr(BANNER.size())))
        EXPECT_TRUE(starts_with(line, "info ") || starts_with(line, "bestmove ") || line == "readyok" ||
                    starts_with(line, "id ") || starts_with(line, "option ") || line == "uciok")
            << line;
    EXPECT_NE(r.out.find("info string Erk! Max search depth reached..."), std::string::npos);
    // Each release came after the last "readyok" before it.
    EXPECT_LT(r.out.find("readyok"), r.out.find("bestmove"));
}

TEST(UciSearch, ACommandDuringTheSearchStopsItAndIsThenCarriedOut) {
    const SessionResult r = uci_session({{"", "position startpos"},
                                         {"", "go infinite"},
                                         {"info depth 6 ", MATE_IN_ONE},
                                         {"bestmove", "go depth 2"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    const std::vector<std::string> moves = best_moves(r.out);
    ASSERT_EQ(moves.size(), 2u) << r.out;
    EXPECT_EQ(moves[1], "a1a8");
}

TEST(UciSearch, DepthLimitIsTheLastThinkingLine) {
    for (int depth : {1, 4, 7}) {
        const SessionResult r =
            search_once("position startpos moves d2d4 d7d5", "go depth " + std::to_string(depth));
        ASSERT_FALSE(r.timed_out) << r.out;
        const std::vector<std::string> lines = thinking(r.out);
        ASSERT_EQ(lines.size(), static_cast<size_t>(depth)) << r.out;
        EXPECT_EQ(info_number(lines.back(), "depth"), depth);
    }
}

TEST(UciSearch, NodeLimitStopsTheSearchCloseToIt) {
    // The limit is checked at every full move generation of the engine's side, so a search passes it
    // by what one such node's subtree adds (measured: at most 2400 at 300000 nodes).
    for (long long nodes : {1000LL, 20000LL, 200000LL}) {
        const SessionResult r =
            search_once("position startpos moves e2e4 e7e5 g1f3 b8c6", "go nodes " + std::to_string(nodes));
        ASSERT_FALSE(r.timed_out) << r.out;
        const size_t totals = r.out.find("info nodes ");
        ASSERT_NE(totals, std::string::npos) << r.out;
        const long long counted = std::stoll(r.out.substr(totals + 11));
        EXPECT_GE(counted, nodes) << r.out;
        EXPECT_LE(counted, nodes + nodes / 20 + 1000) << r.out;
    }
}

// With several threads the limit counts all of them, as the totals do: one search reaches it, not
// three times it; and the next search, smaller, is not stopped by what the threads counted in the
// one before. (The helpers run on while the main thread waits for the processor, so on a loaded
// machine a search passes the limit by more than with one thread.)
TEST(UciSearch, NodeLimitCountsEveryThread) {
    const SessionResult r = uci_session({{"", "setoption name Threads value 3"},
                                         {"", "position startpos moves e2e4 e7e5 g1f3 b8c6"},
                                         {"", "go nodes 300000"},
                                         {"bestmove", "go nodes 20000"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    std::vector<long long> counted;
    for (const std::string& line : lines_of(r.out))
        if (starts_with(line, "info nodes ")) counted.push_back(info_number(line, "nodes"));
    ASSERT_EQ(counted.size(), 2u) << r.out;
    EXPECT_GE(counted[0], 300000) << r.out;
    EXPECT_LE(counted[0], 2 * 300000 + 50000) << r.out;
    EXPECT_GE(counted[1], 20000) << r.out;
    EXPECT_LE(counted[1], 2 * 20000 + 50000) << r.out;
}

TEST_F(UciEngine, MoveTimeIsKeptWithinASmallMargin) {
    send_line(engine_, "position startpos moves e2e4 c7c5");
    for (int ms : {200, 700, 1500}) {
        ready();
        std::string best;
        const double used = timed_go("go movetime " + std::to_string(ms), best);
        ASSERT_TRUE(starts_with(best, "bestmove ")) << engine_.out;
        EXPECT_LE(used, ms / 1000.0 + TIME_MARGIN) << ms;
        // The time given is used, less the 10 ms overhead.
        EXPECT_GE(used, ms / 1000.0 * 0.9) << ms;
    }
}

TEST_F(UciEngine, AClockIsNeverSpentBeyondItsHardLimit) {
    send_line(engine_, "position startpos moves e2e4 c7c5 g1f3 d7d6");
    // Sudden death, increments, moves to go, a nearly empty clock, and the same with pondering allowed.
    struct Clock {
        const char* go;
        double own, increment;
        int moves_to_go;
    };
    const Clock clocks[] = {{"wtime 4000 btime 4000", 4, 0, 0},
                            {"wtime 2000 btime 9000 winc 500 binc 500", 2, 0.5, 0},
                            {"wtime 6000 btime 6000 movestogo 2", 6, 0, 2},
                            {"wtime 300 btime 300", 0.3, 0, 0}};
    for (const bool ponder : {false, true}) {
        send_line(engine_, std::string("setoption name Ponder value ") + (ponder ? "true" : "false"));
        for (const Clock& clock : clocks) {
            ready();
            std::string best;
            const double used = timed_go(std::string("go ") + clock.go, best);
            ASSERT_TRUE(starts_with(best, "bestmove ")) << engine_.out;
            const double hard =
                plan_move_time({clock.own, clock.increment, clock.moves_to_go, 0.01, ponder}).hard;
            EXPECT_LT(hard, clock.own / 2);
            EXPECT_LE(used, hard + TIME_MARGIN) << clock.go << " ponder " << ponder;
        }
    }
}

TEST_F(UciEngine, StopAnswersAtOnce) {
    send_line(engine_, "position startpos");
    send_line(engine_, "go infinite");
    ASSERT_FALSE(wait_for_line(engine_, {"info depth 8 "}, 60).empty()) << engine_.out;
    std::string best;
    const double used = timed_go("stop", best);
    EXPECT_TRUE(starts_with(best, "bestmove ")) << engine_.out;
    EXPECT_LE(used, TIME_MARGIN);
}

// From about a second into a search on, the root move being searched is shown as it starts: a legal
// move with its place in the root list. None comes earlier, nor carries a depth or a score.
TEST_F(UciEngine, TheRootMoveSearchedIsShownAfterTheFirstSecond) {
    send_line(engine_, "setoption name OwnBook value false");
    send_line(engine_, "position startpos");
    ready();
    const size_t from = engine_.out.size();
    send_line(engine_, "go infinite");
    ASSERT_FALSE(wait_for_line(engine_, {"info currmove "}, 60).empty()) << engine_.out;
    ASSERT_FALSE(wait_for_line(engine_, {"info depth "}, 60).empty()) << engine_.out;
    std::string best;
    timed_go("stop", best);
    ASSERT_TRUE(starts_with(best, "bestmove ")) << engine_.out;

    const std::set<std::string> legal = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                         "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                         "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
    bool announced = false;
    int shown = 0;
    for (const std::string& line : lines_of(engine_.out.substr(from))) {
        if (starts_with(line, "info currmove ")) {
            std::istringstream in(line);
            std::string info, word, move, number_word;
            int number = 0;
            ASSERT_TRUE(in >> info >> word >> move >> number_word >> number) << line;
            EXPECT_EQ(number_word, "currmovenumber") << line;
            EXPECT_EQ(legal.count(move), 1u) << line;
            EXPECT_GE(number, 1) << line;
            EXPECT_LE(number, 20) << line;
            EXPECT_FALSE(in >> word) << line;
            announced = true;
            ++shown;
        } else if (starts_with(line, "info depth ") && announced) {
            EXPECT_GE(info_number(line, "time"), 1000) << "a root move shown before the first second\n"
                                                       << line;
        }
    }
    EXPECT_GT(shown, 0);
}

// ---- Pondering ----------------------------------------------------------------------------------

TEST_F(UciEngine, PonderSearchWaitsThenPlaysOnItsClockAfterThePonderhit) {
    send_line(engine_, "setoption name Ponder value true");
    send_line(engine_, "position startpos moves e2e4 e7e5 g1f3");
    ready();
    send_line(engine_, "go ponder wtime 4000 btime 4000");
    // Pondering: no move however long it takes, whatever the clock says.
    EXPECT_EQ(wait_for_line(engine_, {"bestmove"}, 1.5), "") << engine_.out;
    std::string best;
    const double used = timed_go("ponderhit", best);
    ASSERT_TRUE(starts_with(best, "bestmove ")) << engine_.out;
    EXPECT_LE(used, 4.0 / 8 + TIME_MARGIN);
}

TEST_F(UciEngine, PonderSearchStoppedAnswersAtOnceAndTheGameGoesOn) {
    send_line(engine_, "position startpos moves d2d4 d7d5 c2c4");
    ready();
    send_line(engine_, "go ponder wtime 60000 btime 60000");
    ASSERT_FALSE(wait_for_line(engine_, {"info depth 6 "}, 60).empty()) << engine_.out;
    std::string best;
    EXPECT_LE(timed_go("stop", best), TIME_MARGIN);
    EXPECT_TRUE(starts_with(best, "bestmove ")) << engine_.out;
    // The move played instead: a new search from the real position.
    send_line(engine_, "position startpos moves d2d4 d7d5 c2c3");
    EXPECT_LE(timed_go("go wtime 8000 btime 8000", best), 1 + TIME_MARGIN);
    EXPECT_TRUE(starts_with(best, "bestmove ")) << engine_.out;
}

TEST(UciPonder, BestmoveNamesALegalReplyToPonderOn) {
    // The reply is the second move of a line the search reported for the move it plays.
    const SessionResult r = search_once("position startpos moves e2e4 e7e5 g1f3 b8c6", "go depth 6");
    ASSERT_FALSE(r.timed_out) << r.out;
    const size_t at = r.out.find("bestmove ");
    ASSERT_NE(at, std::string::npos);
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    ASSERT_NE(line.find(" ponder "), std::string::npos) << r.out;
    const std::string opening = " pv " + line.substr(9, 4) + " " + line.substr(line.find(" ponder ") + 8);
    EXPECT_NE(r.out.find(opening), std::string::npos) << r.out;
}

TEST(UciPonder, ThePonderMoveIsTheSecondMoveOfTheLineSentWithTheMove) {
    // A game walked move by move, the table kept from move to move and each search stopped by its
    // node count inside an iteration. An iteration stopped after its first root move had changed the
    // search's own line used to give that line's reply (twice in this game) instead of the reply of
    // the line printed with the move.
    const std::vector<std::string> game = {
        "g1f3", "g8f6", "b1c3", "c7c5", "e2e3", "b8c6", "f1e2", "d7d5", "d2d4", "c5d4", "e3d4",
        "e7e6", "e1g1", "f8d6", "c3b5", "d6b8", "c2c4", "d5c4", "b5a3", "e8g8", "c1e3", "f6g4",
        "a3c4", "d8c7", "g2g3", "g4e3", "f2e3", "f7f6", "a2a4", "c7d7", "a1c1", "b8c7", "f3h4",
        "g8h8", "e2f3", "g7g5", "h4g2", "f6f5", "f3c6", "b7c6", "d1h5", "d7g7"};
    std::vector<SessionStep> steps = {{"", "setoption name Learn value false"},
                                      {"", "setoption name OwnBook value false"}};
    std::string wait;
    std::string moves;
    for (size_t i = 0; i < game.size(); ++i) {
        steps.push_back({wait, "position startpos" + (moves.empty() ? "" : " moves" + moves)});
        steps.push_back({"", "go nodes " + std::to_string(30000 + i * 37717 % 250000)});
        wait = "bestmove";
        moves += " " + game[i];
    }
    steps.push_back({wait, "quit"});
    const SessionResult r = uci_session(steps);
    ASSERT_FALSE(r.timed_out) << r.out;
    int checked = 0;
    std::vector<std::string> line;
    for (const std::string& text : lines_of(r.out)) {
        if (starts_with(text, "info ") && text.find(" pv ") != std::string::npos) {
            std::istringstream in(text.substr(text.find(" pv ") + 4));
            line.clear();
            for (std::string m; in >> m;) line.push_back(m);
        }
        if (!starts_with(text, "bestmove ") || line.size() < 2) continue;
        ++checked;
        EXPECT_EQ(text, "bestmove " + line[0] + " ponder " + line[1]) << r.out;
    }
    EXPECT_EQ(best_moves(r.out).size(), game.size()) << r.out;
    EXPECT_GT(checked, 30) << r.out;
}

// ---- Options ----------------------------------------------------------------------------------------

// A working directory whose white book knows only the position of this placement (white to move),
// and plays a2a3 there.
SessionOptions book_playing_a2a3(const char* placement) {
    fill_zobrist();
    set_position(placement, 0);
    SessionOptions options;
    options.files = {{"tessbook.w", std::to_string(static_cast<int32_t>(rec.hash_key)) + "\na2a3\n3\n"}};
    return options;
}

TEST(UciOptions, OwnBookUsesTheWorkingDirectorysBookOnlyWhenOn) {
    // A book that knows one move the engine would never choose itself.
    const SessionOptions options = book_playing_a2a3("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    for (const char* own_book : {"true", "false"}) {
        const SessionResult r = uci_session({{"", std::string("setoption name OwnBook value ") + own_book},
                                             {"", "position startpos"},
                                             {"", "go wtime 5000 btime 5000"},
                                             {"bestmove", "quit"}},
                                            options);
        ASSERT_FALSE(r.timed_out) << r.out;
        EXPECT_EQ(best_moves(r.out) == std::vector<std::string>{"a2a3"}, own_book[0] == 't') << r.out;
    }
}

TEST(UciOptions, ABookStateLastsTheGameAndUcinewgameRenewsIt) {
    // The book knows only the position after 1. e4 e5. Two searches that miss the book end its use
    // for this game, so the known position is searched; a new game looks it up again.
    const SessionOptions options = book_playing_a2a3("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR");
    const char* known = "position startpos moves e2e4 e7e5";
    const SessionResult r = uci_session({{"", "position startpos"},
                                         {"", "go movetime 300"},
                                         {"bestmove", "position startpos moves d2d4 d7d5"},
                                         {"", "go movetime 300"},
                                         {"bestmove", known},
                                         {"", "go movetime 300"},
                                         {"bestmove", "ucinewgame"},
                                         {"", known},
                                         {"", "go movetime 300"},
                                         {"bestmove", "quit"}},
                                        options);
    ASSERT_FALSE(r.timed_out) << r.out;
    const std::vector<std::string> moves = best_moves(r.out);
    ASSERT_EQ(moves.size(), 4u) << r.out;
    EXPECT_NE(moves[2], "a2a3") << r.out;
    EXPECT_EQ(moves[3], "a2a3") << r.out;
}

TEST(UciOptions, PonderAllowedGivesEachMoveMoreOfTheClock) {
    auto budgets = [](const char* ponder) {
        // Without the book's generous share, so that neither budget reaches the cap.
        const SessionResult r = uci_session(
            {{"", std::string("setoption name Ponder value ") + ponder},
             {"", "setoption name OwnBook value false"},
             {"", "setoption name Move Overhead value 0"},
             {"", "debug on"},
             {"", "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"},
             {"", "go wtime 20000 btime 20000 movestogo 60 depth 2"},
             {"bestmove", "quit"}});
        const size_t at = r.out.find("info string budgets soft ");
        EXPECT_NE(at, std::string::npos) << r.out;
        return at == std::string::npos ? 0.0 : std::stod(r.out.substr(r.out.find("main ", at) + 5));
    };
    const double off = budgets("false");
    const double on = budgets("true");
    EXPECT_GT(off, 0);
    EXPECT_NEAR(on, off * 1.25, 0.002);
}

TEST(UciOptions, ClearHashForgetsWhatTheTableLearned) {
    // The same search again finds its table filled and needs fewer nodes; after "Clear Hash" it
    // needs more again.
    auto nodes_at_depth = [](const std::string& out, int n) {
        std::vector<long long> found;
        for (const std::string& line : thinking(out))
            if (info_number(line, "depth") == n) found.push_back(info_number(line, "nodes"));
        return found;
    };
    const char* position = "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    const SessionResult r = uci_session({{"", position},
                                         {"", "go depth 9"},
                                         {"bestmove", "go depth 9"},
                                         {"bestmove", "setoption name Clear Hash"},
                                         {"", "go depth 9"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    const std::vector<long long> nodes = nodes_at_depth(r.out, 9);
    ASSERT_EQ(nodes.size(), 3u) << r.out;
    EXPECT_LT(nodes[1], nodes[0]) << r.out;
    EXPECT_LT(nodes[1], nodes[2]) << r.out;
}

// The table takes the size asked for at the next "isready": the same search fills a 1 MiB table's
// sample, and hardly touches the built-in size's. The "info" lines say how full it is.
TEST(UciOptions, HashSizeIsTakenAtTheNextIsready) {
    auto hashfull_after_search = [](const std::string& mib) {
        std::vector<SessionStep> steps = {{"", "setoption name OwnBook value false"}};
        if (!mib.empty()) steps.push_back({"", "setoption name Hash value " + mib});
        steps.insert(steps.end(), {{"", "isready"},
                                   {"readyok", "position startpos moves e2e4 e7e5"},
                                   {"", "go depth 12"},
                                   {"bestmove", "quit"}});
        const SessionResult r = uci_session(steps);
        EXPECT_FALSE(r.timed_out) << r.out;
        EXPECT_EQ(r.out.find("info string"), std::string::npos) << r.out;
        std::vector<std::string> lines;
        for (const std::string& line : lines_of(r.out))
            if (starts_with(line, "info depth ")) lines.push_back(line);
        EXPECT_FALSE(lines.empty()) << r.out;
        return lines.empty() ? -1 : info_number(lines.back(), "hashfull");
    };
    const long long small = hashfull_after_search("1");
    const long long built_in = hashfull_after_search("");
    EXPECT_GT(small, 0);
    EXPECT_LE(small, 1000);
    EXPECT_GE(built_in, 0);
    EXPECT_LT(built_in * 4, small);
}

// A table that cannot be had leaves the old one in place, says so, and the engine plays on. The
// size named is the one kept, in bytes of the table as it stands: the built-in size, or the smallest
// table (what "Hash 0" saturates to, less than a whole MiB).
TEST(UciOptions, HashTooLargeForTheMemoryKeepsTheOldTable) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of shadow memory, which ulimit -v refuses";
#endif
    struct Case {
        std::vector<SessionStep> before;
        const char* asked;
        const char* named;  // the size the message names, saturated to the option's range
        uint64_t kept_bytes;
    };
    const Case cases[] = {
        {{}, "1024", "1024", uint64_t{72} << 20},
        {{{"", "setoption name Hash value 0"}, {"", "isready"}},
         "65537",
         "65536",
         tt_buckets_for_mebibytes(1) * sizeof(TTBucket)},
    };
    for (const Case& c : cases) {
        SessionOptions options;
        // About 880 MiB of address space: room for the built-in tables with the C library's
        // per-thread heaps (64 MiB each), not for a 1 GiB table.
        options.program = "/bin/sh";
        options.args = {"-c", std::string("ulimit -v 900000 && exec ") + ENGINE_SMALL_PATH};
        std::vector<SessionStep> steps = c.before;
        steps.insert(steps.end(), {{"", std::string("setoption name Hash value ") + c.asked},
                                   {"", "isready"},
                                   {"readyok", "position startpos"},
                                   {"", "go depth 5"},
                                   {"bestmove", "quit"}});
        const SessionResult r = uci_session(steps, options);
        ASSERT_FALSE(r.timed_out) << r.out;
        EXPECT_EQ(r.exit_status, 0) << r.err;
        const std::string said = "info string not enough memory for a ";
        const size_t at = r.out.find(said);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        EXPECT_EQ(count_occurrences(r.out, said), 1) << r.out;
        EXPECT_EQ(line.find(said + c.named + " MiB table; it keeps "), 0u) << line;
        // "it keeps N UNIT": N whole units of the table's bytes.
        std::istringstream kept(line.substr(line.find("it keeps ") + 9));
        uint64_t n = 0;
        std::string unit;
        ASSERT_TRUE(kept >> n >> unit) << line;
        const uint64_t scale = unit == "MiB" ? 1 << 20 : unit == "KiB" ? 1 << 10 : unit == "bytes" ? 1 : 0;
        EXPECT_EQ(n * scale, c.kept_bytes) << line;
        EXPECT_EQ(r.out.find("it keeps 0 "), std::string::npos) << r.out;
        EXPECT_EQ(best_moves(r.out).size(), 1u) << r.out;
    }
}

// ---- What tools that drive engines set and ask ------------------------------------------------

TEST(UciOptions, TheOptionsEveryToolSetsAreTakenSilently) {
    const SessionResult r = uci_session({{"", "setoption name Hash value 72"},
                                         {"", "setoption name Threads value 1"},
                                         {"", "setoption name Threads value 4"},
                                         {"", "setoption name Move Overhead value 100"},
                                         {"", "setoption name move overhead value 0"},
                                         {"", "setoption name Move Overhead value 9999"},  // saturates
                                         {"", "setoption name BookFile value <empty>"},
                                         {"", "setoption name BookFile value"},
                                         {"", "setoption name BookBestMove value true"},
                                         {"", "setoption name UCI_LimitStrength value false"},
                                         {"", "setoption name UCI_Elo value 1500"},
                                         {"", "setoption name MultiPV value 1"},
                                         {"", "setoption name UCI_ShowWDL value false"},
                                         {"", "setoption name SyzygyPath value <empty>"},
                                         {"", "isready"},
                                         {"", "quit"}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, BANNER + HANDSHAKE + "readyok\n");
}

// ---- Several threads ----------------------------------------------------------------------------------

// Positions rich in checks, promotions, castling and en passant, searched by three threads sharing
// the table: a torn or stale entry must never show as an illegal move or line (the referee reads
// every line of this conversation), and the totals count every thread's nodes.
TEST(UciThreads, EveryMoveAndLineOfSeveralThreadsIsLegal) {
    const char* const positions[] = {
        "position fen r3k2r/pP3ppp/2n2q2/3pp3/2B1P1b1/2NP1N2/P1P2PPP/R2QK2R w KQkq - 0 1",
        "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "position fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "position fen rnbqkbnr/pppp1ppp/8/8/3PpP2/8/PPP1P1PP/RNBQKBNR b KQkq f3 0 3",
        "position fen 8/1P4k1/8/8/8/8/6Kp/8 w - - 0 1",
        "position fen 3r2k1/1P3ppp/8/8/8/8/1p3PPP/3R2K1 b - - 0 1",
        "position fen 4k3/8/8/8/8/8/4p1p1/R3K2R w KQ - 0 1",
        "position startpos moves e2e4 d7d5 e4e5 f7f5",
    };
    std::vector<SessionStep> steps = {{"", "setoption name Threads value 3"}, {"", "isready"}};
    std::string wait = "readyok";
    for (const char* position : positions) {
        steps.push_back({wait, position});
        steps.push_back({"", "go movetime 400"});
        wait = "bestmove";
    }
    steps.push_back({wait, "quit"});
    const SessionResult r = uci_session(steps);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(best_moves(r.out).size(), std::size(positions)) << r.out;
    EXPECT_EQ(r.out.find("info string"), std::string::npos) << r.out;
    for (const std::string& line : lines_of(r.out)) {
        if (!starts_with(line, "info nodes ")) continue;
        EXPECT_GT(info_number(line, "nodes"), 0) << line;
    }
}

// Pondering, "ponderhit" and "stop" with several threads: each answers with one legal move.
TEST(UciThreads, PonderingStopsEveryThread) {
    const SessionResult r = uci_session({{"", "setoption name Threads value 2"},
                                         {"", "setoption name Ponder value true"},
                                         {"", "position startpos moves e2e4 e7e5"},
                                         {"", "go ponder wtime 3000 btime 3000"},
                                         {"", "ponderhit"},
                                         {"bestmove", "position startpos moves d2d4 d7d5"},
                                         {"", "go ponder wtime 3000 btime 3000"},
                                         {"", "stop"},
                                         {"bestmove", "isready"},
                                         {"readyok", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(best_moves(r.out).size(), 2u) << r.out;
}

// ---- Polyglot books ---------------------------------------------------------------------------------

const std::string SMALL_BOOK = std::string(TEST_DATA_DIR) + "/small-book.bin";
const std::string CLOCK = "go wtime 10000 btime 10000";

// The moves played from the small book (data/make_small_book.py; python-chess reads the same
// entries): its heaviest legal entry, and searches where it has none.
TEST(UciPolyglot, TheBookAnswersWhereItKnowsThePosition) {
    const SessionResult r = uci_session({
        {"", "setoption name BookFile value " + SMALL_BOOK},
        {"", "setoption name BookBestMove value true"},
        {"", "position startpos"},  // e1e2 100 (illegal), e2e4 30, d2d4 10, g1f3 0
        {"", CLOCK},
        {"bestmove", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5"},  // e1h1: castles
        {"", CLOCK},
        {"bestmove", "position startpos moves e2e4 g8f6 e4e5 d7d5"},  // e5d6: en passant
        {"", CLOCK},
        {"bestmove", "position fen r3kbnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/R3KBNR b KQkq - 5 5"},
        {"", CLOCK},  // e8a8 1 first, e7e6 1: the first of equals, castling long
        {"bestmove", "position fen 8/P6k/8/8/8/8/7K/8 w - - 0 1"},  // a7a8n 5 cannot be ours; a7a8q 1
        {"", CLOCK},
        {"bestmove", "position startpos moves e2e4 e7e5"},  // not in the book
        {"", CLOCK},
        {"bestmove", "quit"},
    });
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    std::vector<std::string> moves = best_moves(r.out);
    ASSERT_EQ(moves.size(), 6u) << r.out;
    moves.pop_back();
    EXPECT_EQ(moves, (std::vector<std::string>{"e2e4", "e1g1", "e5d6", "e8c8", "a7a8q"}));
    // Book moves come at once, without a search; the position out of the book is searched.
    std::vector<long long> nodes;
    for (const std::string& line : lines_of(r.out))
        if (starts_with(line, "info nodes ")) nodes.push_back(info_number(line, "nodes"));
    ASSERT_EQ(nodes.size(), 6u) << r.out;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(nodes[i], 0) << i;
    EXPECT_GT(nodes[5], 1000);
    EXPECT_EQ(count_occurrences(r.out, "info depth "), static_cast<int>(thinking(r.out).size()));
    EXPECT_GT(thinking(r.out).size(), 3u);
    EXPECT_EQ(count_occurrences(r.out, "info string"), 0) << r.out;
}

TEST(UciPolyglot, WeightsDecideTheDrawAndWeightZeroNeverPlays) {
    std::vector<SessionStep> steps = {{"", "setoption name BookFile value " + SMALL_BOOK},
                                      {"", "position startpos"}};
    constexpr int GOES = 40;
    for (int i = 0; i < GOES; ++i) steps.push_back({i == 0 ? "" : "bestmove", CLOCK});
    steps.push_back({"bestmove", "quit"});
    const SessionResult r = uci_session(steps);
    ASSERT_FALSE(r.timed_out);
    const std::vector<std::string> moves = best_moves(r.out);
    ASSERT_EQ(moves.size(), static_cast<size_t>(GOES));
    const long long e4 = std::count(moves.begin(), moves.end(), "e2e4");
    const long long d4 = std::count(moves.begin(), moves.end(), "d2d4");
    EXPECT_EQ(e4 + d4, GOES) << r.out;  // never the illegal e1e2 nor g1f3 of weight 0
    // Weights 30 and 10; both come out (each missing from 40 draws has odds below 1 in 10^4).
    EXPECT_GT(e4, 0);
    EXPECT_GT(d4, 0);
}

TEST(UciPolyglot, OwnBookOffOrAnEmptyNameSearches) {
    for (const char* off : {"setoption name OwnBook value false", "setoption name BookFile value <empty>"}) {
        const SessionResult r = uci_session({{"", "setoption name BookFile value " + SMALL_BOOK},
                                             {"", off},
                                             {"", "position startpos"},
                                             {"", "go depth 5"},
                                             {"bestmove", "quit"}});
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(thinking(r.out).size(), 5u) << off << "\n" << r.out;
    }
}

TEST(UciPolyglot, AFaultyBookIsNamedAndTheEngineSearchesWithoutWritingIt) {
    std::ifstream in(SMALL_BOOK, std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(good.size(), 160u);
    const std::string unsorted = good.substr(144) + good.substr(16, 128) + good.substr(0, 16);
    const std::string truncated = good.substr(0, 150);
    struct Case {
        std::string name, note;
    };
    const std::vector<Case> cases = {
        {"missing.bin", "info string book missing.bin cannot be opened: searching without it"},
        {"cut.bin",
         "info string book cut.bin is truncated (its size is not a whole number of 16-byte entries): "
         "searching without it"},
        {"mixed.bin", "info string book mixed.bin is not sorted by key: searching without it"},
    };
    for (const Case& c : cases) {
        SessionOptions options;
        options.files = {{"cut.bin", truncated}, {"mixed.bin", unsorted}};
        const SessionResult r = uci_session({{"", "setoption name BookFile value " + c.name},
                                             {"", "position startpos"},
                                             {"", "go depth 4"},
                                             {"bestmove", "quit"}},
                                            options);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(count_occurrences(r.out, c.note + "\n"), 1) << r.out;
        EXPECT_EQ(thinking(r.out).size(), 4u) << r.out;
        EXPECT_EQ(best_moves(r.out).size(), 1u);
        EXPECT_EQ(r.files.at("cut.bin"), truncated);
        EXPECT_EQ(r.files.at("mixed.bin"), unsorted);
        EXPECT_EQ(r.files.count("missing.bin"), 0u);
    }
}

// ---- The strength dial -------------------------------------------------------------------------------

TEST(UciStrength, ALimitedEngineSearchesFewNodesAndFullStrengthIsBack) {
    const std::string position =
        "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    const SessionResult r =
        uci_session({{"", "setoption name OwnBook value false"},
                     {"", "setoption name UCI_LimitStrength value true"},
                     {"", "setoption name UCI_Elo value 1000"},  // saturates to the lowest
                     {"", position},
                     {"", CLOCK},
                     {"bestmove", "setoption name UCI_Elo value 1900"},
                     {"", CLOCK},
                     {"bestmove", "setoption name UCI_LimitStrength value false"},
                     {"", CLOCK},
                     {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out);
    std::vector<long long> nodes;
    for (const std::string& line : lines_of(r.out))
        if (starts_with(line, "info nodes ")) nodes.push_back(info_number(line, "nodes"));
    ASSERT_EQ(nodes.size(), 3u) << r.out;
    // The lowest rating's limit; a node limit overshoots by a generation at most.
    EXPECT_LE(nodes[0], 2 * strength_settings(STRENGTH_ELO_MIN).nodes) << r.out;
    EXPECT_GT(nodes[1], 4 * nodes[0]) << r.out;
    // At full strength the search is the engine's own: deeper than either.
    EXPECT_GT(nodes[2], nodes[1]) << r.out;
    EXPECT_EQ(best_moves(r.out).size(), 3u);
}

TEST(UciOptions, MoveOverheadIsKeptForEveryMoveToGo) {
    auto main_budget = [](int overhead) {
        const SessionResult r = uci_session(
            {{"", "setoption name OwnBook value false"},
             {"", "setoption name Move Overhead value " + std::to_string(overhead)},
             {"", "debug on"},
             {"", "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"},
             {"", "go wtime 60000 btime 60000 movestogo 20 depth 2"},
             {"bestmove", "quit"}});
        const size_t at = r.out.find("info string budgets soft ");
        EXPECT_NE(at, std::string::npos) << r.out;
        return at == std::string::npos ? 0.0 : std::stod(r.out.substr(r.out.find("main ", at) + 5));
    };
    const double none = main_budget(0);
    const double half_second = main_budget(500);
    EXPECT_NEAR(none, plan_move_time({60, 0, 20, 0, false}).main, 0.002);
    EXPECT_NEAR(half_second, plan_move_time({60, 0, 20, 0.5, false}).main, 0.002);
    // Each of the 20 moves costs its overhead: this one's budget loses more than one overhead.
    EXPECT_GT(none, 1.0);
    EXPECT_LT(half_second, none - 0.5);
}

TEST(UciGoMate, AnswersByItselfOnceTheMateIsFoundOrCannotBe) {
    // A mate in two (Nf6+ gxf6 Bxf7#), a mate in one, and no mate at all within one move.
    const SessionResult r =
        uci_session({{"", "position fen r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1"},
                     {"", "go mate 2"},
                     {"bestmove", MATE_IN_ONE},
                     {"", "go mate 3"},
                     {"bestmove", "position startpos"},
                     {"", "go mate 1"},
                     {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(best_moves(r.out)[0], "d5f6") << r.out;
    EXPECT_NE(r.out.find("score mate 2 "), std::string::npos) << r.out;
    ASSERT_EQ(best_moves(r.out).size(), 3u) << r.out;
    EXPECT_EQ(best_moves(r.out)[1], "a1a8") << r.out;
    // No mate in one from the start: the search gives up at its bound, well before any timeout.
    const std::vector<std::string> pieces = per_search(r.out);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_NE(pieces[2].find("info depth 3 "), std::string::npos) << pieces[2];
    EXPECT_EQ(pieces[2].find("info depth 4 "), std::string::npos) << pieces[2];
}

TEST(UciSearch, SearchmovesRestrictsTheRoot) {
    struct Case {
        const char* position;
        const char* go;
        std::vector<std::string> allowed;  // empty: every move
        const char* best;                  // nullptr: any allowed move
    };
    const Case cases[] = {
        {"position startpos", "go depth 4 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}, nullptr},
        {MATE_IN_ONE, "go depth 3 searchmoves g1f1 a1a2", {"g1f1", "a1a2"}, nullptr},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1", "go depth 3 searchmoves a1b1", {"a1b1"}, "a1b1"},
        // A promotion listed without its letter is the queen's.
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1",
         "go depth 3 searchmoves a7a8 a1b1",
         {"a7a8q", "a1b1"},
         "a7a8q"},
        // Nothing legal listed: every move is searched, and the mate found.
        {MATE_IN_ONE, "go depth 3 searchmoves a1a9", {}, "a1a8"},
    };
    for (const Case& c : cases) {
        const SessionResult r = search_once(c.position, c.go);
        ASSERT_FALSE(r.timed_out) << r.out;
        const std::vector<std::string> moves = best_moves(r.out);
        ASSERT_EQ(moves.size(), 1u) << r.out;
        if (c.best != nullptr) {
            EXPECT_EQ(moves[0], c.best) << c.go << "\n" << r.out;
        }
        if (c.allowed.empty()) continue;
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), moves[0]), c.allowed.end()) << c.go << "\n"
                                                                                            << r.out;
        // Every line starts with an allowed move.
        for (const std::string& line : lines_of(r.out)) {
            const size_t pv = line.find(" pv ");
            if (pv == std::string::npos) continue;
            const std::string first = line.substr(pv + 4, line.find(' ', pv + 4) - pv - 4);
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), first), c.allowed.end()) << line;
        }
    }
}

// The line of the last "info" before each "bestmove", and the move.
std::vector<std::pair<std::string, std::string>> last_lines_and_moves(const std::string& out) {
    std::vector<std::pair<std::string, std::string>> found;
    std::string last;
    for (const std::string& line : lines_of(out)) {
        if (starts_with(line, "info ") && line.find(" pv ") != std::string::npos)
            last = line.substr(line.find(" pv ") + 4);
        if (starts_with(line, "bestmove ")) {
            found.emplace_back(last, line.substr(9, line.find(' ', 9) - 9));
            last.clear();
        }
    }
    return found;
}

TEST(UciSearch, TheLastLineBeforeEachMoveStartsWithIt) {
    // A book move, a forced move, a depth-limited search, searches stopped by the clock mid-iteration,
    // and a mate: each "bestmove" comes right after a line that starts with it.
    const SessionOptions options = book_playing_a2a3("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    const SessionResult r = uci_session({{"", "position startpos"},
                                         {"", "go wtime 5000 btime 5000"},
                                         {"bestmove", "position fen 7k/8/8/8/8/8/6r1/K7 w - - 0 1"},
                                         {"", "go wtime 5000 btime 5000"},
                                         {"bestmove", "position startpos moves e2e4 c7c5"},
                                         {"", "go depth 6"},
                                         {"bestmove", "go movetime 150"},
                                         {"bestmove", "go movetime 350"},
                                         {"bestmove", MATE_IN_ONE},
                                         {"", "go depth 5"},
                                         {"bestmove", "quit"}},
                                        options);
    ASSERT_FALSE(r.timed_out) << r.out;
    const auto found = last_lines_and_moves(r.out);
    ASSERT_EQ(found.size(), 6u) << r.out;
    EXPECT_EQ(found[0].second, "a2a3") << r.out;
    EXPECT_EQ(found[1].second, "a1b1") << r.out;
    for (const auto& [line, best] : found) {
        EXPECT_TRUE(line == best || starts_with(line, best + " ")) << best << " after line " << line;
    }
    // The mate's line stops at the mate.
    EXPECT_EQ(found[5].first, "a1a8") << r.out;
    // The line goes with the totals, right before the move.
    const std::vector<std::string> lines = lines_of(r.out);
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!starts_with(lines[i], "bestmove ")) continue;
        EXPECT_TRUE(starts_with(lines[i - 1], "info nodes ") &&
                    lines[i - 1].find(" pv ") != std::string::npos)
            << lines[i - 1];
    }
}

TEST(UciSearch, LinesStopAtAMate) {
    // Black is mated by any of several moves; deeper iterations must not print moves after the mate.
    const SessionResult r = search_once("position fen 6k1/5ppp/8/8/8/8/1Q6/R5K1 w - - 0 1", "go depth 8");
    ASSERT_FALSE(r.timed_out) << r.out;
    int mating_lines = 0;
    for (const std::string& line : lines_of(r.out)) {
        const size_t pv = line.find(" pv ");
        if (pv == std::string::npos || line.find("score mate 1 ") == std::string::npos) continue;
        ++mating_lines;
        const std::string moves = line.substr(pv + 4);
        EXPECT_EQ(moves.find(' '), std::string::npos) << line;
    }
    EXPECT_GT(mating_lines, 0) << r.out;
}

TEST(UciSearch, TheLearnFileMessageComesOncePerProcess) {
    // Searches for both colours, a new game between them: no learn file is there to read.
    const SessionResult r = uci_session({{"", "position startpos"},
                                         {"", "go depth 3"},
                                         {"bestmove", "position startpos moves e2e4"},
                                         {"", "go depth 3"},
                                         {"bestmove", "ucinewgame"},
                                         {"", "position startpos moves e2e4 e7e5"},
                                         {"", "go depth 3"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(best_moves(r.out).size(), 3u) << r.out;
    EXPECT_EQ(count_occurrences(r.err, "Couldn't read learn file"), 1) << r.err;
}

// ---- Learning ---------------------------------------------------------------------------------------

// Black to move after 1. e4 and after 1. d4.
constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
constexpr const char* AFTER_D4 = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR";

// Analysis ("go infinite" until "stop") of the position after 1. d4.
std::vector<SessionStep> analyse_after_d4() {
    return {{"", "position startpos moves d2d4"},
            {"", "go infinite"},
            {"info depth 8 ", "stop"},
            {"bestmove", ""}};
}

// A game's search learns, as it always has; analysis learns nothing, neither into the file at once
// nor into the table a later game's save writes.
TEST(UciLearning, GamesLearnAndAnalysisDoesNot) {
    std::vector<SessionStep> steps = analyse_after_d4();
    steps.insert(steps.end(),
                 {{"", "position startpos moves e2e4"}, {"", "go depth 8"}, {"bestmove", "quit"}});
    const SessionResult r = uci_session(steps);
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(best_moves(r.out).size(), 2u) << r.out;
    ASSERT_EQ(r.files.count("learn.b"), 1u) << "the game was learned";
    EXPECT_TRUE(learn_text_holds(r.files.at("learn.b"), AFTER_E4, 1));
    EXPECT_FALSE(learn_text_holds(r.files.at("learn.b"), AFTER_D4, 1)) << "the analysis was learned";
    EXPECT_EQ(r.files.count("learn.w"), 0u);
}

// Analysis alone leaves the learn files as they were: byte for byte, or absent.
TEST(UciLearning, AnalysisLeavesTheLearnFilesAlone) {
    const SessionResult game = search_once("position startpos moves e2e4", "go depth 6");
    ASSERT_FALSE(game.timed_out) << game.out;
    ASSERT_EQ(game.files.count("learn.b"), 1u) << game.out;
    for (const bool with_file : {false, true}) {
        SessionOptions options;
        if (with_file) options.files = {{"learn.b", game.files.at("learn.b")}};
        std::vector<SessionStep> steps = analyse_after_d4();
        steps.back().line = "quit";
        const SessionResult r = uci_session(steps, options);
        ASSERT_FALSE(r.timed_out) << r.out;
        EXPECT_EQ(best_moves(r.out).size(), 1u) << r.out;
        EXPECT_EQ(r.files.count("learn.w"), 0u);
        if (with_file) {
            ASSERT_EQ(r.files.count("learn.b"), 1u);
            EXPECT_TRUE(r.files.at("learn.b") == game.files.at("learn.b")) << "learn.b changed";
        } else {
            EXPECT_EQ(r.files.count("learn.b"), 0u);
        }
    }
}

TEST(UciTiming, TheFirstSearchesOfAFreshProcessKeepA100MsLimit) {
    // The first touches of the big tables used to fall inside the first search's clock. The big
    // engine, whose tables are largest, right after start and right after "ucinewgame".
    for (const std::string go : {"go movetime 100", "go wtime 100 btime 100"}) {
        const std::string dir = make_scratch_dir();
        ASSERT_FALSE(dir.empty());
        EngineProcess engine;
        ASSERT_TRUE(start_engine(engine, ENGINE_PATH, dir));
        send_line(engine, "uci");
        ASSERT_FALSE(wait_for_line(engine, {"uciok"}, 60).empty()) << engine.out;
        for (const char* before : {"position startpos moves e2e4", "ucinewgame"}) {
            send_line(engine, before);
            send_line(engine, "position startpos moves e2e4");
            send_line(engine, "isready");
            ASSERT_EQ(wait_for_line(engine, {"readyok"}, 60), "readyok") << engine.out;
            const auto start = std::chrono::steady_clock::now();
            send_line(engine, go);
            const std::string best = wait_for_line(engine, {"bestmove"}, 60);
            ASSERT_TRUE(starts_with(best, "bestmove ")) << engine.out;
            EXPECT_LE(seconds_since(start), 0.1 + 0.1) << go << " after " << before;
        }
        send_line(engine, "quit");
        EXPECT_EQ(stop_engine(engine), 0);
    }
}

}  // namespace

// ---- Endgame tables, several lines, win/draw/loss --------------------------------------------------

namespace {

const std::string SYZYGY = SYZYGY_FIXTURES;

// The words after `word` on a line up to the next word that is no number ("score cp 20 wdl 1 2 3").
std::string after_word(const std::string& line, const std::string& word) {
    const size_t at = line.find(" " + word + " ");
    if (at == std::string::npos) return "";
    std::istringstream in(line.substr(at + word.size() + 2));
    std::string out, w;
    while (in >> w && (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-'))
        out += (out.empty() ? "" : " ") + w;
    return out;
}

TEST(UciTables, APathIsNamedWithWhatItHolds) {
    if (!tablebases_built()) GTEST_SKIP() << "built without the Fathom library";
    const SessionResult r = uci_session({{"", "setoption name SyzygyPath value " + SYZYGY},
                                         {"", "setoption name SyzygyPath value /nonexistent/tables"},
                                         {"", "setoption name SyzygyPath value <empty>"},
                                         {"", "setoption name SyzygyProbeLimit value 9"},  // saturates
                                         {"", "setoption name SyzygyProbeDepth value x"},
                                         {"", "isready"},
                                         {"", "quit"}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, BANNER + HANDSHAKE + "info string found 3 Syzygy tables of up to 3 pieces\n" +
                         "info string no Syzygy tables found in /nonexistent/tables\n" +
                         "info string option SyzygyProbeDepth takes 1 to 100\nreadyok\n");
}

TEST(UciTables, ABuildWithoutTablesSaysSoForAPath) {
    if (tablebases_built()) GTEST_SKIP() << "built with the Fathom library";
    const SessionResult r = uci_session({{"", "setoption name SyzygyPath value " + SYZYGY},
                                         {"", "setoption name SyzygyPath value <empty>"},
                                         {"", "isready"},
                                         {"", "quit"}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, BANNER + HANDSHAKE + "info string this build reads no Syzygy tablebases\nreadyok\n");
}

TEST(UciTables, AWonEndingIsPlayedByTheTablesAndShownAsAWin) {
    if (!tablebases_built()) GTEST_SKIP() << "built without the Fathom library";
    // Rook and king against king, either colour: d1d5/d1d2 (d8d7/d8d4) are the shortest way to the
    // next zeroing move (python-chess's distance-to-zero probes of the same tables).
    struct Case {
        const char* position;
        std::vector<std::string> shortest;
    } const cases[] = {
        {"position fen 8/8/8/8/8/4k3/8/3RK3 w - - 0 1", {"d1d5", "d1d2"}},
        {"position fen 3rk3/8/4K3/8/8/8/8/8 b - - 0 1", {"d8d7", "d8d4"}},
    };
    for (const Case& c : cases) {
        const SessionResult r = uci_session({{"", "setoption name SyzygyPath value " + SYZYGY},
                                             {"", "setoption name UCI_ShowWDL value true"},
                                             {"", c.position},
                                             {"", "go depth 6"},
                                             {"bestmove", "quit"}});
        ASSERT_FALSE(r.timed_out) << r.out;
        const std::vector<std::string> moves = best_moves(r.out);
        ASSERT_EQ(moves.size(), 1u) << r.out;
        EXPECT_NE(std::find(c.shortest.begin(), c.shortest.end(), moves[0]), c.shortest.end()) << r.out;
        int infos = 0;
        for (const std::string& line : lines_of(r.out)) {
            if (!starts_with(line, "info ") || line.find(" pv ") == std::string::npos) continue;
            ++infos;
            EXPECT_EQ(after_word(line, "cp"), "19999") << line;
            EXPECT_EQ(after_word(line, "wdl"), "1000 0 0") << line;
            EXPECT_GE(info_number(line, "tbhits"), 11) << line;  // every root move ranked
        }
        EXPECT_GE(infos, 6) << r.out;
    }
}

TEST(UciTables, ACaptureIntoTheTablesIsSeenAndCounted) {
    if (!tablebases_built()) GTEST_SKIP() << "built without the Fathom library";
    // Four pieces: only the search's probe after Rxd5 knows the rook then wins.
    const std::string position = "position fen 7k/8/8/3n4/8/8/8/3RK3 w - - 0 1";
    const SessionResult with = uci_session({{"", "setoption name SyzygyPath value " + SYZYGY},
                                            {"", position},
                                            {"", "go depth 5"},
                                            {"bestmove", "quit"}});
    const SessionResult without = search_once(position, "go depth 5");
    ASSERT_FALSE(with.timed_out || without.timed_out);
    EXPECT_EQ(best_moves(with.out), std::vector<std::string>{"d1d5"}) << with.out;
    std::vector<std::string> shown;
    for (const std::string& line : lines_of(with.out))
        if (starts_with(line, "info depth ")) shown.push_back(line);
    ASSERT_FALSE(shown.empty());
    const int cp = std::stoi(after_word(shown.back(), "cp"));
    EXPECT_GT(cp, 19900) << shown.back();
    EXPECT_LT(cp, 20000) << shown.back();
    EXPECT_GT(info_number(shown.back(), "tbhits"), 0) << shown.back();
    // Without a path: no tbhits word and an ordinary score.
    EXPECT_EQ(without.out.find("tbhits"), std::string::npos) << without.out;
    EXPECT_LT(std::stoi(after_word(thinking(without.out).back(), "cp")), 2000) << without.out;
}

// A folder of the committed tables with three bad files made from them: KQvK.rtbw is KRvK's copied
// under its name (its first probe aborted the engine, at the root and inside the search), KPvK.rtbw
// a real header with random bytes after it (its set-up recursed until the stack overflowed), and
// KRvK.rtbz cut short.
struct BadTables {
    SyzygyScratch scratch;
    BadTables() {
        for (const char* name : {"KQvK.rtbz", "KPvK.rtbz", "KRvK.rtbw"})
            scratch.write(name, syzygy_fixture(name));
        scratch.write("KQvK.rtbw", syzygy_fixture("KRvK.rtbw"));
        scratch.write("KPvK.rtbw", syzygy_random_body(syzygy_fixture("KPvK.rtbw"), 7));
        scratch.write("KRvK.rtbz", syzygy_fixture("KRvK.rtbz").substr(0, 4136));
    }
    std::string refusals(const char* prefix) const {
        const std::string at = std::string(prefix) + " Syzygy table " + scratch.path() + "/";
        return at + "KPvK.rtbw refused: its header is damaged\n" + at +
               "KQvK.rtbw refused: its header holds other pieces than its name says\n" + at +
               "KRvK.rtbz refused: it is cut short: 4136 bytes where its header says 8272\n";
    }
};

// What the library printed when it met a bad file, or after it had probed one.
void expect_no_library_complaint(const std::string& err) {
    for (const char* complaint : {"Assertion", "tbprobe", "munmap", "Incomplete", "Corrupted"})
        EXPECT_EQ(err.find(complaint), std::string::npos) << err;
}

TEST(UciTables, UnsoundTableFilesAreNamedAndTheSoundOnesBesideThemUsed) {
    if (!tablebases_built()) GTEST_SKIP() << "built without the Fathom library";
    const BadTables bad;
    // The engine's temporary folder, where it keeps links to the tables it uses: empty at the end.
    const SyzygyScratch temporary;
    SessionOptions options;
    options.environment = {{"TMPDIR", temporary.path()}};
    const SessionResult r = uci_session({{"", "setoption name SyzygyPath value " + bad.scratch.path()},
                                         {"", "position fen 8/8/8/4k3/8/8/8/4K2Q w - - 0 1"},
                                         {"", "go depth 12"},
                                         {"bestmove", "position fen 8/8/8/4k3/8/8/3r4/3QK3 w - - 0 1"},
                                         {"", "go depth 8"},
                                         // KRvK's own table, after the capture Rxd5.
                                         {"bestmove", "position fen 7k/8/8/3n4/8/8/8/3RK3 w - - 0 1"},
                                         {"", "go depth 5"},
                                         {"bestmove", "setoption name SyzygyPath value " + SYZYGY},
                                         {"", "isready"},
                                         {"readyok", "quit"}},
                                        options);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(BANNER + HANDSHAKE + bad.refusals("info string") +
                              "info string found 1 Syzygy tables of up to 3 pieces\n",
                          0),
              0u)
        << r.out;
    const std::vector<std::string> moves = best_moves(r.out);
    ASSERT_EQ(moves.size(), 3u) << r.out;
    EXPECT_EQ(moves[2], "d1d5");
    std::vector<std::string> shown;
    for (const std::string& line : lines_of(r.out))
        if (starts_with(line, "info depth ")) shown.push_back(line);
    ASSERT_FALSE(shown.empty());
    EXPECT_GT(std::stoi(after_word(shown.back(), "cp")), 19900) << shown.back();
    EXPECT_NE(r.out.find("bestmove d1d5\ninfo string found 3 Syzygy tables of up to 3 pieces\nreadyok\n"),
              std::string::npos)
        << r.out;
    expect_no_library_complaint(r.err);
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

TEST(UciTables, AFolderRepeatedInThePathCountsItsTablesOnce) {
    if (!tablebases_built()) GTEST_SKIP() << "built without the Fathom library";
    std::string path = SYZYGY;
    for (int i = 1; i < 300; ++i) path += ":" + SYZYGY;
    const SessionResult r = uci_session({{"", "setoption name SyzygyPath value " + path},
                                         {"", "position fen 8/8/8/8/8/4k3/8/3RK3 w - - 0 1"},
                                         {"", "go depth 5"},
                                         {"bestmove", "setoption name SyzygyPath value " + path},
                                         {"", "isready"},
                                         {"readyok", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(count_occurrences(r.out, "info string found 3 Syzygy tables of up to 3 pieces\n"), 2) << r.out;
    expect_no_library_complaint(r.err);
}

TEST(UciLines, EachLineItsOwnMoveBestFirstAndTheMoveFromTheFirst) {
    const SessionResult r = uci_session({{"", "setoption name MultiPV value 3"},
                                         {"", "setoption name OwnBook value false"},
                                         {"", "position startpos moves e2e4 e7e5 g1f3"},
                                         {"", "go depth 6"},
                                         {"bestmove", "position fen k7/8/8/8/8/8/8/K6q w - - 0 1"},
                                         {"", "go depth 4"},
                                         {"bestmove", "position startpos"},
                                         {"", "go depth 4 searchmoves a2a3 h2h3"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    // Per search and depth: the ranks in order, the scores falling, a first move each.
    struct Depth {
        std::vector<long long> ranks;
        std::vector<int> scores;
        std::set<std::string> firsts;
        std::string best_line;
    };
    std::vector<std::vector<Depth>> searches(1);
    std::vector<std::string> moves;
    for (const std::string& line : lines_of(r.out)) {
        if (starts_with(line, "bestmove ")) {
            moves.push_back(line.substr(9, line.find(' ', 9) - 9));
            searches.emplace_back();
            continue;
        }
        if (!starts_with(line, "info depth ")) continue;
        const long long depth = info_number(line, "depth");
        std::vector<Depth>& s = searches.back();
        if (s.size() < static_cast<size_t>(depth)) s.resize(depth);
        Depth& d = s[depth - 1];
        d.ranks.push_back(info_number(line, "multipv"));
        d.scores.push_back(std::stoi(after_word(line, "cp")));
        const std::string first =
            line.substr(line.find(" pv ") + 4, line.find(' ', line.find(" pv ") + 4) - line.find(" pv ") - 4);
        d.firsts.insert(first);
        if (d.ranks.size() == 1) d.best_line = first;
    }
    ASSERT_EQ(moves.size(), 3u) << r.out;
    const size_t wanted[] = {3, 2, 2};  // three lines; only two legal moves; two moves searched
    for (size_t k = 0; k < 3; ++k) {
        ASSERT_FALSE(searches[k].empty()) << r.out;
        for (const Depth& d : searches[k]) {
            std::vector<long long> ranks;
            for (size_t i = 1; i <= wanted[k]; ++i) ranks.push_back(static_cast<long long>(i));
            EXPECT_EQ(d.ranks, ranks) << r.out;
            EXPECT_EQ(d.firsts.size(), wanted[k]) << r.out;
            EXPECT_TRUE(std::is_sorted(d.scores.rbegin(), d.scores.rend())) << r.out;
        }
        EXPECT_EQ(searches[k].back().best_line, moves[k]) << r.out;
    }
    EXPECT_EQ(searches[2].back().firsts, (std::set<std::string>{"a2a3", "h2h3"})) << r.out;
}

// Every line with a score carries its rank, the totals before the move too (the best line's, whose
// score it repeats): an interface that lists lines by rank shows no line twice.
TEST(UciLines, TheTotalsAreTheBestLinesWithItsRank) {
    const SessionResult r = uci_session({{"", "setoption name MultiPV value 3"},
                                         {"", "setoption name OwnBook value false"},
                                         {"", "position startpos moves e2e4 e7e5 g1f3"},
                                         {"", "go depth 6"},
                                         {"bestmove", "go movetime 300"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    const std::vector<std::string> pieces = per_search(r.out);
    ASSERT_EQ(pieces.size(), 2u) << r.out;
    // The score words of a line: from "score" to the next counter or the line.
    const auto score_of = [](const std::string& line) {
        const size_t at = line.find(" score ");
        const size_t end = std::min(line.find(" nodes ", at), line.find(" pv ", at));
        return line.substr(at, end - at);
    };
    for (const std::string& piece : pieces) {
        std::string best_line, totals;
        for (const std::string& line : lines_of(piece)) {
            if (line.find(" score ") == std::string::npos) continue;
            EXPECT_NE(line.find(" multipv "), std::string::npos) << line;
            if (info_number(line, "multipv") == 1 && starts_with(line, "info depth ")) best_line = line;
            if (starts_with(line, "info nodes ")) totals = line;
        }
        ASSERT_FALSE(totals.empty()) << piece;
        EXPECT_EQ(info_number(totals, "multipv"), 1) << totals;
        EXPECT_NE(
            totals.find(" seldepth " + std::to_string(info_number(totals, "seldepth")) + " multipv 1 score "),
            std::string::npos)
            << totals;
        if (piece == pieces[0]) {
            EXPECT_EQ(score_of(totals), score_of(best_line)) << piece;
        }
    }
}

TEST(UciLines, OneLineIsTheSearchAsItWas) {
    const std::string position = "position startpos moves e2e4 e7e5 g1f3 b8c6";
    const SessionResult plain = search_once(position, "go depth 7");
    const SessionResult one = uci_session({{"", "setoption name MultiPV value 1"},
                                           {"", "setoption name UCI_ShowWDL value false"},
                                           {"", position},
                                           {"", "go depth 7"},
                                           {"bestmove", "quit"}});
    ASSERT_FALSE(plain.timed_out || one.timed_out);
    ASSERT_EQ(thinking(plain.out).size(), 7u) << plain.out;
    EXPECT_EQ(thinking(plain.out), thinking(one.out));
    EXPECT_EQ(plain.out.find("multipv"), std::string::npos);
    EXPECT_EQ(one.out.find("multipv"), std::string::npos);
    EXPECT_EQ(best_moves(plain.out), best_moves(one.out));
}

TEST(UciLines, WinDrawLossAddsUpAndFollowsTheScore) {
    const SessionResult r = uci_session({{"", "setoption name UCI_ShowWDL value true"},
                                         {"", "setoption name MultiPV value 2"},
                                         {"", "position fen 4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1"},
                                         {"", "go depth 5"},
                                         {"bestmove", MATE_IN_ONE},
                                         {"", "go depth 3"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    int seen = 0, last_win = 1000;
    for (const std::string& line : lines_of(r.out)) {
        if (!starts_with(line, "info ") || line.find(" score ") == std::string::npos) continue;
        if (info_number(line, "multipv") != 2) last_win = 1000;
        std::istringstream in(after_word(line, "wdl"));
        int w = -1, d = -1, l = -1;
        ASSERT_TRUE(in >> w >> d >> l) << line;
        EXPECT_EQ(w + d + l, 1000) << line;
        if (line.find("score mate ") != std::string::npos) {
            EXPECT_EQ(w, 1000) << line;  // the mate in one
        } else if (info_number(line, "depth") > 1) {
            EXPECT_GT(w, 500) << line;  // a rook and a pawn up (the one-ply pass leaves the material out)
        }
        // The second line's score is no better than the first's, nor its chances.
        EXPECT_LE(w, last_win) << line;
        last_win = w;
        ++seen;
    }
    EXPECT_GE(seen, 10);
}

}  // namespace

namespace {

// Every thread probes the endgame tables where a capture leads into them (here the queen taking
// the knight, without check): the hits are counted over all threads, and the capture is played.
TEST(UciThreads, EveryThreadProbesTheTables) {
    if (!tablebases_built()) GTEST_SKIP() << "built without the Fathom library";
    const SessionResult r = uci_session({{"", "setoption name Threads value 3"},
                                         {"", "setoption name SyzygyPath value " + SYZYGY},
                                         {"", "isready"},
                                         {"readyok", "position fen k7/8/8/7n/8/8/8/3QK3 w - - 0 1"},
                                         {"", "go movetime 500"},
                                         {"bestmove", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(best_moves(r.out), std::vector<std::string>{"d1h5"}) << r.out;
    long long hits = -1;
    for (const std::string& line : lines_of(r.out))
        if (starts_with(line, "info nodes ")) hits = info_number(line, "tbhits");
    EXPECT_GT(hits, 0) << r.out;
}

}  // namespace

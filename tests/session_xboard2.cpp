// The second version of the xboard protocol, with the real program: the handshake, ping ordering
// (also while thinking and pondering), positions from setboard for either side, the search limits
// st and sd, "?", analysis with moves and take-backs, hint, game ends, and every bad FEN; mate scores
// in the protocol's convention, the moves to a control counted from a set-up position's move number,
// and memory errors named once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "control/time_manager.h"
#include "search/tablebase.h"
#include "support/book_scratch.h"
#include "support/session_runner.h"
#include "support/syzygy_scratch.h"

namespace {

// Runs the chess engine through scripted conversations and checks what it prints. Each script is a
// list of steps pairing the text to wait for with the line to send next, an empty wait meaning
// that the line goes out at once. Scripts pass through handshake and, for most tests, talk, and
// the collected output is then searched as a whole, cut by lines_of, or reduced to search reports
// by thinking_lines. FEATURES is the exact reply to "protover 2" and is compared character for
// character, so a new engine option has to be added here too, in the order the engine prints it.
// Its egt line depends on whether the tablebase library was built in.
const std::string FEATURES =
    "feature ping=1 setboard=1 playother=1 san=0 usermove=1 time=1 draw=0 sigint=0 sigterm=0 reuse=1 "
    "analyze=1 colors=0 memory=1 smp=1 variants=\"normal\" myname=\"Tessaline KEL 0.24\"\n"
    "feature option=\"Move Overhead -spin 10 0 5000\"\nfeature option=\"Learn -check 1\"\n"
    "feature option=\"BookFile -file \"\nfeature option=\"BookBestMove -check 0\"\n" +
    std::string(tablebases_built() ? "feature egt=\"syzygy\"\n" : "") + "feature done=1\n";

// The opening of every conversation: the interface announces itself and its version.
std::vector<SessionStep> handshake(std::vector<SessionStep> rest) {
    // Neither step waits for output, so the lines of the test follow straight on without waiting
    // for "feature done=1". A test that needs the handshake finished must wait for that text
    // itself.
    std::vector<SessionStep> steps = {{"", "xboard"}, {"", "protover 2"}};
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

// The timeout covers a whole conversation, not one step. Tests that need another program or other
// arguments fill in SessionOptions themselves and call run_session directly.
SessionResult talk(const std::vector<SessionStep>& rest, double timeout = 60) {
    SessionOptions options;
    options.timeout_seconds = timeout;
    return run_session(handshake(rest), options);
}

std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The thinking lines (depth score time nodes line) in the output.
struct Thinking {
    // The fields stand in the order in which they are printed, and thinking_lines reads them in
    // that order. Time is in hundredths of a second, so 125 means 1.25 s.
    int depth, score, centiseconds, nodes;
    std::string pv;
};
std::vector<Thinking> thinking_lines(const std::string& out) {
    std::vector<Thinking> result;
    for (const std::string& line : lines_of(out)) {
        Thinking t;
        std::istringstream in(line);
        // Four leading integers are what marks a thinking line. "move e2e4" or "pong 1" fails at
        // the first number and is skipped, so the whole output can be passed in unfiltered.
        if (!(in >> t.depth >> t.score >> t.centiseconds >> t.nodes)) continue;
        // The rest of the line keeps its leading space: "3 25 4 512 e2e4 e7e5" gives " e2e4 e7e5".
        // Searches for a move with a space before it rely on this to match the first move of the
        // line as well.
        std::getline(in, t.pv);
        result.push_back(t);
    }
    return result;
}

// Text that is not found gives npos, the largest size_t. In an order check with EXPECT_LT, a
// missing left-hand text therefore fails, but a missing right-hand one would pass.
size_t position_of(const std::string& out, const std::string& text) { return out.find(text); }

TEST(Xboard2, HandshakeAnswersAtOnceWithEveryFeature) {
    const auto start = std::chrono::steady_clock::now();
    // Quitting only after "feature done=1" makes the measured time cover the start of the program,
    // the full feature list and the exit.
    const SessionResult r = talk({{"feature done=1\n", "quit"}});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exit_status, 0);
    // Comparing the whole output, rather than searching it, also catches a stray line before,
    // between or after the features.
    EXPECT_EQ(r.out, "Welcome to the chess playing program Tessaline KEL 0.24\n" + FEATURES);
    // XBoard waits 10 s at most; the answer must not come near that.
    EXPECT_LT(seconds, 5.0);
}

TEST(Xboard2, FirstVersionStaysWithoutProtover2) {
    for (const char* version : {"protover 1", "protover x", "protover"}) {
        // A version of 1, one that is no number and a missing one all leave the features off. The
        // output stays at the greeting: "ping 1" gets no pong and even "foo" gets no error line.
        const SessionResult r = run_session_lines({"xboard", version, "ping 1", "foo", "quit"});
        EXPECT_EQ(r.out, "Welcome to the chess playing program Tessaline KEL 0.24\n") << version;
    }
}

TEST(Xboard2, PongsComeInOrderAfterTheCommandsBeforeThem) {
    const SessionResult r = talk({{"", "new"},
                                  {"", "ping 1"},
                                  {"", "force"},
                                  {"", "usermove e2e4"},
                                  {"", "ping 2"},
                                  {"", "usermove e2e4"},  // illegal now: black is to move
                                  {"", "ping 3"},
                                  {"", "usermove e7e5"},
                                  {"", "foo"},
                                  {"", "ping 4"},
                                  {"pong 4\n", "quit"}});
    // The exact text fixes the order: the refusal of the second e2e4 stands before pong 3 and the
    // error for "foo" before pong 4. Moves accepted in force mode print nothing, so pong 1 and
    // pong 2 are neighbours.
    EXPECT_EQ(r.out,
              "Welcome to the chess playing program Tessaline KEL 0.24\n" + FEATURES +
                  "pong 1\npong 2\nIllegal move: e2e4\npong 3\nError (unknown command): foo\npong 4\n");
}

// The first ping waits for a line starting with depth 3, which proves that the search is running
// when the ping arrives. The second follows at once, so two pings are pending during the same
// search.
TEST(Xboard2, PongWhileThinkingOnItsMoveComesAfterTheMove) {
    // Everything sent before a ping is dealt with first, and "go" is dealt with by the move.
    const SessionResult r = talk({{"", "new"},
                                  {"", "post"},
                                  {"", "st 3"},
                                  {"", "go"},
                                  {"\n3 ", "ping 9"},
                                  {"", "ping 10"},
                                  {"pong 10\n", "quit"}});
    // This has to come first: a missing pong 9 would be npos, and the move's position would then
    // count as being before it.
    ASSERT_NE(position_of(r.out, "pong 9\n"), std::string::npos) << r.out;
    EXPECT_LT(position_of(r.out, "move "), position_of(r.out, "pong 9\n")) << r.out;
    EXPECT_LT(position_of(r.out, "pong 9\n"), position_of(r.out, "pong 10\n")) << r.out;
}

TEST(Xboard2, VariantNormalAnEmptyLineAndTheOverheadOptionAreTaken) {
    const SessionResult r = talk({{"", "new"},
                                  {"", "variant normal"},
                                  {"", ""},
                                  {"", "option Move Overhead=200"},
                                  {"", "option Hash=64"},
                                  {"", "variant crazyhouse"},
                                  {"", "ping 1"},
                                  {"pong 1\n", "quit"}});
    // Silence is the sign of acceptance here, for "variant normal", the empty line and the
    // overhead option. The two refusals differ in wording: an option is named by its setting, a
    // variant is treated as an unknown command.
    EXPECT_EQ(r.out,
              "Welcome to the chess playing program Tessaline KEL 0.24\n" + FEATURES +
                  "Error (unknown option): Hash=64\nError (unknown command): variant crazyhouse\npong 1\n");
}

// "memory N" sizes the table from what the fixed tables leave: a size that fits is taken silently,
// one that cannot be had is refused once with the old table kept, and the game goes on either way.
// The thread counts after the refusal share out the memory of the table kept, silently: the
// refusal is not repeated in their name.
TEST(Xboard2, MemoryCommandSizesTheTable) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of shadow memory, which ulimit -v refuses";
#endif
    SessionOptions options;
    options.timeout_seconds = 60;
    // About 880 MiB of address space: room for the built-in tables and a 143 MiB table beside the
    // one it replaces (up to 670 MiB seen, with the C library's per-thread heaps of 64 MiB each),
    // not for a 1 GiB table.
    options.program = "/bin/sh";
    options.args = {"-c", std::string("ulimit -v 900000 && exec ") + ENGINE_SMALL_PATH};
    const SessionResult r = run_session(handshake({{"", "memory 300"},
                                                   {"", "ping 1"},
                                                   {"pong 1\n", "memory 1300"},
                                                   {"", "cores 2"},
                                                   {"", "cores 1"},
                                                   {"", "new"},
                                                   {"", "sd 4"},
                                                   {"", "go"},
                                                   {"move ", "quit"}}),
                                        options);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    int errors = 0;
    for (const std::string& line : lines) errors += line.rfind("Error", 0) == 0;
    EXPECT_EQ(errors, 1) << r.out;
    EXPECT_NE(r.out.find("pong 1\nError (not enough memory for a "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" MiB table): memory 1300\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("cores"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nmove "), std::string::npos) << r.out;
}

TEST(Xboard2, StAndTheClockLeaveTheMoveOverhead) {
    // With a fixed time, the search uses the time less the overhead: far less with a large one.
    auto seconds_used = [](int overhead_ms) {
        const auto start = std::chrono::steady_clock::now();
        const SessionResult r = talk({{"", "new"},
                                      {"", "option Move Overhead=" + std::to_string(overhead_ms)},
                                      {"", "st 2"},
                                      {"", "ping 1"},
                                      {"pong 1\n", "go"},
                                      {"move ", "quit"}});
        // "Illegal move: " has a colon after "move" and is not counted, so this counts only moves
        // the engine really played. Other tests use the same count.
        EXPECT_EQ(count_occurrences(r.out, "move "), 1) << r.out;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The time includes starting and stopping the engine, which can only make it longer, so the
    // lower bound below stays valid on a slow machine.
    const double small = seconds_used(0);
    const double large = seconds_used(1500);
    EXPECT_GT(small, 1.8);
    // With "st 2" an overhead of 1500 ms leaves about 0.5 s to think, against 2 s without any. The
    // expected gap is 1.5 s; asking for 1 s leaves room for uneven start-up times.
    EXPECT_LT(large, small - 1.0);
}

TEST(Xboard2, ThinkingLinesShowPromotionsAndStopAtAMate) {
    // The first position has a pawn one step from queening, the second a mate in one on the back
    // rank. Both searches run in one session, and the second position is sent only once the first
    // move is out.
    const SessionResult r = talk({{"", "setboard 8/P6k/8/8/8/8/8/K7 w - - 0 1"},
                                  {"", "post"},
                                  {"", "sd 6"},
                                  {"", "go"},
                                  {"move ", "setboard 6k1/5ppp/8/8/8/8/1Q6/R5K1 w - - 0 1"},
                                  {"", "sd 6"},
                                  {"", "go"},
                                  {"move ", "quit"}});
    const std::vector<Thinking> lines = thinking_lines(r.out);
    ASSERT_FALSE(lines.empty()) << r.out;
    EXPECT_NE(position_of(r.out, "move a7a8q\n"), std::string::npos) << r.out;
    // The checks inside the loop only run on lines that match, so these counts make sure that each
    // kind of line really occurred.
    int promotions = 0, mates = 0;
    for (const Thinking& t : lines) {
        if (t.pv.find(" a7a8") != std::string::npos) {
            ++promotions;
            EXPECT_NE(t.pv.find(" a7a8q"), std::string::npos) << t.pv;
        }
        // Scores above 9000 are taken as mates. For " b2b8" no space follows the first move and
        // the search gives npos; " b2b8 g8h8" would fail, since nothing can follow a mate.
        if (t.score > 9000) {
            ++mates;
            // The mate is the line's one move.
            EXPECT_EQ(t.pv.find(' ', t.pv.find_first_not_of(' ')), std::string::npos) << t.pv;
        }
    }
    EXPECT_GT(promotions, 0) << r.out;
    EXPECT_GT(mates, 0) << r.out;
}

// Mates are shown as the protocol has them, 100000 + N for a mate in N moves and -100000 - N when
// mated in N, never in the engine's units; the search stops at the first mate it sees.
TEST(Xboard2, MateScoresAreInMovesInTheProtocolsConvention) {
    struct Case {
        const char* fen;
        int score;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/1Q6/R5K1 w - - 0 1", 100001},
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 100002},  // Nf6+ gxf6 Bxf7#
        {"7k/5Q2/pp4K1/8/8/8/8/8 b - - 0 1", -100001},
        {"5k2/3p4/5K2/8/8/8/1Q6/8 b - - 0 1", -100002},
    };
    for (const Case& c : cases) {
        const SessionResult r = talk({{"", "new"},
                                      {"", "force"},
                                      {"", std::string("setboard ") + c.fen},
                                      {"", "post"},
                                      {"", "sd 8"},
                                      {"", "go"},
                                      {"move ", "ping 1"},
                                      {"pong 1\n", "quit"}});
        const std::vector<Thinking> lines = thinking_lines(r.out);
        ASSERT_FALSE(lines.empty()) << r.out;
        EXPECT_EQ(lines.back().score, c.score) << c.fen << "\n" << r.out;
        for (const Thinking& t : lines)
            EXPECT_TRUE(t.score == c.score || (t.score > -9000 && t.score < 9000)) << c.fen << "\n" << r.out;
    }
}

// After setboard the moves to the next control count from the FEN's move number, as xboard counts
// them: with "level 40" the engine's move at move 40 is the last before the control and may take
// much of the clock, one with the whole period ahead little of it. Each move's time falls within
// the budgets of its own moves to go, which are far apart.
TEST(Xboard2, SetboardCountsTheMovesToTheControlFromTheMoveNumber) {
    // A middlegame far from any book.
    const std::string placement = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2N1PN2/PP2BPPP/R1BQ1RK1 ";
    struct Case {
        const char* fields;  // the FEN's side to move, rights and counters
        const char* reply;   // "": the engine plays the side to move; else it plays the other side,
                             // which has just made this move
        int moves_to_go;
    };
    const Case cases[] = {
        {"w - - 0 40", "", 1},       // white's 40th move: the last before the control
        {"b - - 0 79", "", 2},       // black's 79th: the 39th of the second period
        {"b - - 0 40", "a7a6", 40},  // white's 41st, after black's 40th: a new period
    };
    for (const Case& c : cases) {
        std::vector<SessionStep> steps = handshake({{"", "new"},
                                                    {"", "force"},
                                                    {"", "level 40 5 0"},
                                                    {"", "setboard " + placement + c.fields},
                                                    {"", "time 500"},
                                                    {"", "otim 500"},
                                                    {"", "ping 1"}});
        // The time counts once everything before is done (a new game clears the tables).
        if (c.reply[0] == '\0') {
            steps.push_back({"pong 1\n", "go"});
        } else {
            steps.push_back({"pong 1\n", "playother"});
            steps.push_back({"", std::string("usermove ") + c.reply});
        }
        const size_t asked = steps.size() - 1;  // the step that gives the engine the move
        steps.push_back({"move ", "quit"});
        SessionOptions options;
        options.timeout_seconds = 60;
        const SessionResult r = run_session(steps, options);
        ASSERT_EQ(r.step_seconds.size(), steps.size()) << r.out;
        const double spent = r.step_seconds[asked + 1] - r.step_seconds[asked];
        const MoveTime plan = plan_move_time({5, 0, c.moves_to_go, 0.01, false});
        // The soft limit shrinks by 1 % an iteration while the best move stays.
        EXPECT_GE(spent, plan.soft * 0.8) << c.fields << "\n" << r.out;
        EXPECT_LE(spent, plan.hard + 0.3) << c.fields << "\n" << r.out;
    }
}

TEST(Xboard2, TheLearnFileMessageComesOnce) {
    // Two games are played in one process, the engine having black in the first and white in the
    // second, so that a message repeated for each game would be counted twice.
    const SessionResult r = talk({{"", "new"},
                                  {"", "sd 3"},
                                  {"", "usermove e2e4"},
                                  {"move ", "new"},
                                  {"", "sd 3"},
                                  {"", "go"},
                                  {"move ", "quit"}});
    EXPECT_EQ(count_occurrences(r.out, "move "), 2) << r.out;
    EXPECT_EQ(count_occurrences(r.err, "Couldn't read learn file"), 1) << r.err;
}

TEST(Xboard2, PongAndHintWhilePondering) {
    // The engine plays white, ponders on the reply its line expects, and the reply comes.
    const SessionResult r = talk({{"", "new"},
                                  {"", "hard"},
                                  {"", "sd 6"},
                                  {"", "go"},
                                  {"move ", "hint"},
                                  {"Hint: ", "ping 5"},
                                  {"pong 5\n", ""},
                                  {"", "quit"}});
    // The hint and the pong are both awaited before anything else is sent, and no opponent's move
    // is given. The engine therefore has to answer during its opponent's turn.
    ASSERT_NE(position_of(r.out, "Hint: "), std::string::npos) << r.out;
    EXPECT_NE(position_of(r.out, "pong 5\n"), std::string::npos) << r.out;
}

TEST(Xboard2, TheHintIsTheReplyOfTheLastThinkingLine) {
    // Short searches on a clock, stopped inside an iteration: the reply the engine expects (and
    // would ponder on) is the second move of the last line it printed for the move it played. (A
    // search whose last iteration changed its mind before it ended has no such line.)
    const char* const fens[] = {
        "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 1",
        "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 b - - 0 1",
        "2r2rk1/1b2qppp/p3pn2/1p6/3P4/P1NQ1N2/1P3PPP/2R2RK1 w - - 0 1",
        "8/5pk1/6p1/3R4/1r5P/6P1/5PK1/8 b - - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/4p3/2B1P1b1/2NP1N2/PPP1QPPP/R4RK1 w - - 0 1",
        "3r1rk1/p4ppp/1pn1p3/2q5/2P5/1P3NP1/P3QPBP/3R1RK1 b - - 0 1",
        "rnbqkb1r/pp3ppp/2p1pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 0 5",
        "r1b2rk1/pp1nqppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R3K2R b KQ - 3 9",
    };
    std::vector<SessionStep> steps = {{"", "new"}, {"", "easy"}, {"", "post"}, {"", "level 0 1 0"}};
    std::string wait;
    for (const char* fen : fens) {
        steps.push_back({wait, "force"});
        steps.push_back({"", std::string("setboard ") + fen});
        steps.push_back({"", "time 600"});
        steps.push_back({"", "go"});
        steps.push_back({"move ", "hint"});
        wait = "Hint: ";
    }
    steps.push_back({wait, "quit"});
    const SessionResult r = talk(steps, 120);
    int checked = 0;
    std::string last_line, played;
    for (const std::string& text : lines_of(r.out)) {
        std::istringstream in(text);
        Thinking t;
        if (in >> t.depth >> t.score >> t.centiseconds >> t.nodes) std::getline(in, last_line);
        if (text.rfind("move ", 0) == 0) played = text.substr(5);
        if (text.rfind("Hint: ", 0) != 0) continue;
        std::istringstream moves(last_line);
        std::string first, second;
        if (!(moves >> first >> second) || first != played) continue;
        // The hint writes a queen promotion without its letter.
        if (second.size() == 5 && second.back() == 'q') second.pop_back();
        EXPECT_EQ(text, "Hint: " + second) << r.out;
        ++checked;
    }
    EXPECT_EQ(count_occurrences(r.out, "move "), static_cast<int>(std::size(fens))) << r.out;
    EXPECT_GE(checked, 2) << r.out;
}

TEST(Xboard2, PonderHitAndMissBothGiveALegalAnswer) {
    for (bool hit : {true, false}) {
        // The expected reply is asked with "hint" and then played, or another move is.
        SessionOptions options;
        options.timeout_seconds = 60;
        std::vector<SessionStep> steps = handshake(
            {{"", "new"}, {"", "hard"}, {"", "sd 5"}, {"", "go"}, {"move ", "hint"}, {"Hint: ", ""}});
        // The steps of a session are fixed before it starts, so this first run exists only to
        // learn which reply the engine expects. The second run repeats the same opening steps and
        // then plays a reply.
        const SessionResult first = run_session(steps, options);
        const size_t at = first.out.find("Hint: ");
        ASSERT_NE(at, std::string::npos) << first.out;
        // "Hint: " is six characters long. With the hint at 100 and its line ending at 110, the
        // length is 110 - 100 - 6 = 4, which is a move such as e7e5.
        const std::string expected = first.out.substr(at + 6, first.out.find('\n', at) - at - 6);
        // For a miss, either rook's pawn move will do, as both are legal for black after any first
        // move by white. The second one is there for the case that a7a6 is the expected reply
        // itself.
        const std::string reply = hit ? expected : (expected == "a7a6" ? "h7h6" : "a7a6");
        // The last step waited for the hint and sent an empty line. It is replaced by one with the
        // same wait that sends the reply.
        steps.pop_back();
        steps.push_back({"Hint: ", "usermove " + reply});
        steps.push_back({"move ", "ping 1"});
        steps.push_back({"pong 1\n", "quit"});
        const SessionResult r = run_session(steps, options);
        EXPECT_EQ(count_occurrences(r.out, "move "), 2) << r.out;
        EXPECT_EQ(count_occurrences(r.out, "Illegal move"), 0) << r.out;
    }
}

// "cores N" searches with N threads, and shares the memory given out again: a game played that way
// stays legal (the referee reads it) and a count that is no number is refused.
TEST(Xboard2, CoresSearchWithSeveralThreads) {
    // The reply e7e5 is legal whatever white's first move was, because no white piece can reach e6
    // or e5 in one move. The script can therefore be written without knowing what the engine
    // plays.
    const SessionResult r = talk({{"", "memory 400"},
                                  {"", "cores 3"},
                                  {"", "cores many"},
                                  {"", "new"},
                                  {"", "post"},
                                  {"", "st 1"},
                                  {"", "go"},
                                  {"move ", "usermove e7e5"},
                                  {"move ", "ping 1"},
                                  {"pong 1\n", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(count_occurrences(r.out, "move "), 2) << r.out;
    EXPECT_EQ(count_occurrences(r.out, "Illegal move"), 0) << r.out;
    EXPECT_NE(r.out.find("Error (cores takes 1 to 256): cores many\n"), std::string::npos) << r.out;
    EXPECT_FALSE(thinking_lines(r.out).empty()) << r.out;
}

// A mate in one for either side to move, set up and played after "go".
TEST(Xboard2, SetboardAndGoForEitherSide) {
    struct Case {
        const char* fen;
        const char* answer;
    };
    // In both positions the king is shut in by its own three pawns. The expected text joins the
    // move and the result, so no other line may come between them.
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "move d1d8\n1-0 {White mates}\n"},
        {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "move d8d1\n0-1 {Black mates}\n"},
    };
    for (const Case& c : cases) {
        const SessionResult r = talk({{"", "new"},
                                      {"", "force"},
                                      {"", std::string("setboard ") + c.fen},
                                      {"", "go"},
                                      {"mates}\n", "ping 1"},
                                      {"pong 1\n", "quit"}});
        EXPECT_NE(position_of(r.out, c.answer), std::string::npos) << r.out;
    }
}

// The small Polyglot book (data/make_small_book.py): its heaviest legal entries, for either side.
TEST(Xboard2, ThePolyglotBookAnswersForEitherSide) {
    const std::string book = std::string(TEST_DATA_DIR) + "/small-book.bin";
    struct Case {
        const char* fen;
        const char* answer;
    };
    // The cases cover a plain move, castling on each side and an en passant capture. Polyglot
    // books store castling as the king taking its own rook, such as e1h1, while the engine must
    // announce the king's real target, e1g1.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "move e2e4\n"},
        {"r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "move e1g1\n"},
        {"rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "move e5d6\n"},
        {"r3kbnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/R3KBNR b KQkq - 5 5", "move e8c8\n"},
    };
    for (const Case& c : cases) {
        const SessionResult r = talk({{"", "option BookFile=" + book},
                                      {"", "option BookBestMove=1"},
                                      {"", "new"},
                                      {"", "force"},
                                      {"", std::string("setboard ") + c.fen},
                                      {"", "go"},
                                      {"move ", "ping 1"},
                                      {"pong 1\n", "quit"}});
        EXPECT_NE(position_of(r.out, c.answer), std::string::npos) << c.fen << "\n" << r.out;
        // A book that cannot be opened is reported with "telluser", so its absence shows that the
        // answer did not come from a search without the book.
        EXPECT_EQ(count_occurrences(r.out, "telluser"), 0) << r.out;
    }
}

TEST(Xboard2, AMissingPolyglotBookIsToldAndTheEngineSearches) {
    const SessionResult r = talk({{"", "option BookFile=missing.bin"},
                                  {"", "new"},
                                  {"", "sd 3"},
                                  {"", "post"},
                                  {"", "go"},
                                  {"move ", "ping 1"},
                                  {"pong 1\n", "quit"}});
    EXPECT_EQ(count_occurrences(r.out, "telluser book missing.bin cannot be opened: searching without it\n"),
              1)
        << r.out;
    // "sd 3" gives one thinking line for each depth from 1 to 3, which shows that the move was
    // searched for.
    EXPECT_EQ(thinking_lines(r.out).size(), 3u) << r.out;
    // Asking for a book that does not exist must not create a file of that name.
    EXPECT_EQ(r.files.count("missing.bin"), 0u);
}

TEST(Xboard2, SetboardKeepsRightsAndEnPassant) {
    // Black may take en passant; white castles only on its remaining side, and black's castle is
    // then refused because it would pass f8, attacked by the castled rook.
    const SessionResult r = talk({{"", "new"},
                                  {"", "force"},
                                  {"", "setboard r3k2r/8/8/8/3pP3/8/8/R3K2R b Kk e3 0 1"},
                                  {"", "usermove d4e3"},
                                  {"", "usermove e1c1"},  // white has no queen-side right
                                  {"", "usermove e1g1"},
                                  {"", "usermove e8g8"},
                                  {"", "ping 1"},
                                  {"pong 1\n", "quit"}});
    EXPECT_EQ(count_occurrences(r.out, "Illegal move"), 2) << r.out;
    // The accepted moves d4e3 and e1g1 print nothing in force mode, so the two refusals and the
    // pong have to be direct neighbours.
    EXPECT_NE(position_of(r.out, "Illegal move: e1c1\nIllegal move: e8g8\npong 1\n"), std::string::npos)
        << r.out;
}

TEST(Xboard2, EveryBadFenIsRefusedAndThePositionStays) {
    // In order: nothing at all, too few ranks, an extra field, an unknown piece letter, nine pawns
    // on a rank, no white king, two white kings, black in check with white to move, a castling
    // right without its rook, an en passant square on the mover's own side, an unknown side to
    // move, a halfmove clock that is no number, and a move number of 201 digits.
    const std::vector<std::string> bad = {
        "",
        "8/8/8 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNZ w KQkq - 0 1",
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w kq - 0 1",
        "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR y KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - zero 1",
        std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1") + std::string(200, '1'),
    };
    // The good position is set first and never sent again. If a bad FEN changed the board even
    // partly before being refused, the mate at the end would be lost.
    std::vector<SessionStep> steps = {
        {"", "new"}, {"", "force"}, {"", "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"}};
    for (const std::string& fen : bad) steps.push_back({"", "setboard " + fen});
    steps.push_back({"", "go"});
    steps.push_back({"mates}\n", "quit"});
    const SessionResult r = talk(steps);
    EXPECT_EQ(count_occurrences(r.out, "tellusererror Illegal position: "), static_cast<int>(bad.size()))
        << r.out;
    // The good position is still there: the engine mates in it.
    EXPECT_NE(position_of(r.out, "move d1d8\n1-0 {White mates}\n"), std::string::npos) << r.out;
}

TEST(Xboard2, SdLimitsTheDepth) {
    const SessionResult r = talk({{"", "new"}, {"", "post"}, {"", "sd 4"}, {"", "go"}, {"move ", "quit"}});
    const std::vector<Thinking> lines = thinking_lines(r.out);
    ASSERT_FALSE(lines.empty()) << r.out;
    // The limit must be reached as well as kept: a search that stopped at depth 3 would pass the
    // check below.
    EXPECT_EQ(lines.back().depth, 4) << r.out;
    for (const Thinking& t : lines) EXPECT_LE(t.depth, 4);
}

TEST(Xboard2, StLimitsTheTimeAndNopostSilencesThinking) {
    const SessionResult r = talk({{"", "new"},
                                  {"", "post"},
                                  {"", "st 1"},
                                  {"", "go"},
                                  {"move ", "nopost"},
                                  {"", "usermove e7e5"},
                                  {"move ", "quit"}});
    const std::vector<Thinking> lines = thinking_lines(r.out);
    ASSERT_FALSE(lines.empty()) << r.out;
    // Each search's time stays within its second, up to the poll's step.
    for (const Thinking& t : lines) EXPECT_LE(t.centiseconds, 125) << r.out;
    // Thinking only appears before the first move.
    const size_t first_move = position_of(r.out, "move ");
    // The text from the first move onwards includes the second search, made under "nopost". "st 1"
    // is not repeated for it, because the limit stays until it is changed.
    EXPECT_TRUE(thinking_lines(r.out.substr(first_move)).empty()) << r.out;
    EXPECT_EQ(count_occurrences(r.out, "move "), 2) << r.out;
}

TEST(Xboard2, QuestionMarkMovesNow) {
    const auto start = std::chrono::steady_clock::now();
    // The wait for a depth 5 line makes sure that the search is under way. If "?" were ignored,
    // the move would come after about 60 s, beyond both the 50 s timeout and the 30 s checked
    // below.
    const SessionResult r =
        talk({{"", "new"}, {"", "post"}, {"", "st 60"}, {"", "go"}, {"\n5 ", "?"}, {"move ", "quit"}}, 50);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(count_occurrences(r.out, "move "), 1) << r.out;
    EXPECT_LT(seconds, 30.0);
}

// Is the first move of a thinking line one of `colour`'s ('w' or 'b') in the opening?
bool first_move_is(const Thinking& t, char colour) {
    // The line must hold at least one move, since substr throws on npos. " e2e4 e7e5" becomes
    // "e2e4 e7e5", whose second character '2' is the starting rank and marks a white move. This
    // works only while the pieces that move stand on their own first two ranks.
    const std::string pv = t.pv.substr(t.pv.find_first_not_of(' '));
    const char rank = pv[1];
    return colour == 'w' ? (rank == '1' || rank == '2') : (rank == '7' || rank == '8');
}

TEST(Xboard2, AnalyzeTakesMovesUndoNewAndExit) {
    // After a change of position the script waits for depth 1 and then for depth 4, so that the
    // next command goes out when the restarted search is well under way, and each position leaves
    // thinking lines to check.
    const SessionResult r = talk({{"", "new"},
                                  {"", "analyze"},
                                  {"\n4 ", "."},
                                  {"stat01: ", "usermove e2e4"},
                                  {"\n1 ", ""},
                                  {"\n4 ", "undo"},
                                  {"\n1 ", ""},
                                  {"\n4 ", "setboard 4k3/8/8/8/8/8/8/R3K3 b - - 0 1"},
                                  {"\n3 ", "new"},
                                  {"\n3 ", "exit"},
                                  {"", "ping 1"},
                                  {"pong 1\n", "quit"}});
    // Analysis reports lines but never plays, whichever side is to move.
    EXPECT_EQ(count_occurrences(r.out, "move "), 0) << r.out;
    // Thinking lines by the position analysed: white's moves, black's after e2e4, white's after the
    // take-back, the black king's after the set-up, white's again after "new".
    const std::vector<Thinking> lines = thinking_lines(r.out);
    std::string sides;
    for (const Thinking& t : lines) {
        const char side = first_move_is(t, 'w') ? 'w' : first_move_is(t, 'b') ? 'b' : '?';
        // A letter is added only when the side changes, so lines for w, w, b, b, w give "wbw". A
        // first move from a middle rank adds '?', which cannot match the expected text.
        if (sides.empty() || sides.back() != side) sides += side;
    }
    EXPECT_EQ(sides, "wbwbw") << r.out;
    EXPECT_LT(position_of(r.out, "stat01: "), position_of(r.out, "pong 1")) << r.out;
}

// Analysis learns nothing: the game played after it saves what its own search learned, and not
// what the analysis of the start position found.
TEST(Xboard2, AnalysisIsNotLearned) {
    const SessionResult r = talk({{"", "new"},
                                  {"", "analyze"},
                                  {"\n8 ", "exit"},
                                  {"", "sd 6"},
                                  {"", "usermove e2e4"},
                                  {"move ", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(count_occurrences(r.out, "move "), 1) << r.out;
    ASSERT_EQ(r.files.count("learn.b"), 1u) << "the game was learned";
    EXPECT_TRUE(learn_text_holds(r.files.at("learn.b"), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", 1));
    EXPECT_FALSE(learn_text_holds(r.files.at("learn.b"), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0))
        << "the analysis was learned";
    EXPECT_EQ(r.files.count("learn.w"), 0u);
}

// An interface loads a whole game in force mode, and walks through one in analysis: moves after a
// threefold repetition or the fifty-move limit are still taken; an illegal one is still refused.
TEST(Xboard2, ForceAndAnalyzeTakeMovesPastADrawnPosition) {
    // The knights go out and back twice, so the starting position stands for the third time after
    // eight moves, counting its first appearance. The later set-up begins with a halfmove clock of
    // 100, which is the fifty-move limit already reached.
    const SessionResult r = talk({{"", "new"},
                                  {"", "force"},
                                  {"", "usermove g1f3"},
                                  {"", "usermove g8f6"},
                                  {"", "usermove f3g1"},
                                  {"", "usermove f6g8"},
                                  {"", "usermove g1f3"},
                                  {"", "usermove g8f6"},
                                  {"", "usermove f3g1"},
                                  {"", "usermove f6g8"},
                                  {"", "usermove e2e4"},
                                  {"", "usermove e7e4"},
                                  {"", "setboard 4k3/8/8/8/8/8/8/R3K3 w - - 100 80"},
                                  {"", "analyze"},
                                  {"", "usermove a1a2"},
                                  {"", "usermove e8d8"},
                                  {"", "exit"},
                                  {"", "ping 1"},
                                  {"pong 1", "quit"}});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out.find("Illegal move: e2e4"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Illegal move: a1a2"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Illegal move: e8d8"), std::string::npos) << r.out;
    EXPECT_EQ(count_occurrences(r.out, "Illegal move: e7e4"), 1) << r.out;
    // The draw is announced once, when it arises, and not again for the moves taken after it.
    EXPECT_EQ(count_occurrences(r.out, "1/2-1/2 {Draw by repetition}"), 1) << r.out;
}

TEST(Xboard2, PlayotherForceResultAndNew) {
    const SessionResult r = talk({{"", "new"},
                                  {"", "easy"},
                                  {"", "sd 3"},
                                  {"", "force"},
                                  {"", "usermove e2e4"},
                                  {"", "playother"},  // the engine takes white, black is to move
                                  {"", "usermove e7e5"},
                                  {"move ", "result 1-0 {resigns}"},
                                  {"", "usermove d7d6"},  // the game is over
                                  {"", "new"},
                                  {"", "sd 3"},           // "new" has removed the depth limit
                                  {"", "usermove d2d4"},  // the engine plays black again
                                  {"move ", "quit"}});
    const std::vector<std::string> lines = lines_of(r.out);
    std::vector<std::string> moves;
    for (const std::string& line : lines)
        if (line.rfind("move ", 0) == 0) moves.push_back(line.substr(5));
    // The indexing below needs both moves. They also show that the depth limit, the sides and the
    // finished game were all reset by "new", since the second move answers d2d4 as black.
    ASSERT_EQ(moves.size(), 2u) << r.out;
    // After e2e4 and e7e5 white's advanced pawn is blocked, so any white move must start on rank 1
    // or 2.
    EXPECT_TRUE(moves[0][1] == '1' || moves[0][1] == '2') << "white's move expected: " << moves[0];
    EXPECT_TRUE(moves[1][1] == '7' || moves[1][1] == '8') << "black's move expected: " << moves[1];
    EXPECT_NE(position_of(r.out, "Illegal move: d7d6\n"), std::string::npos) << r.out;
}

}  // namespace

namespace {

TEST(Xboard2, EgtpathLoadsTheTablesTheEnginePlaysBy) {
    // Without the library the engine does not offer the egt feature, so there is nothing to test.
    if (!tablebases_built()) GTEST_SKIP() << "built without the Fathom library";
    // Rook and king against king: d1d5 and d1d2 are the shortest way to the next zeroing move
    // (python-chess's probes of the same tables).
    const SessionResult r = talk({{"", std::string("egtpath syzygy ") + SYZYGY_FIXTURES},
                                  {"", "egtpath gaviota /tmp"},
                                  {"", "egtpath syzygy /nonexistent/tables"},
                                  {"", std::string("egtpath syzygy ") + SYZYGY_FIXTURES},
                                  {"", "new"},
                                  {"", "force"},
                                  {"", "setboard 8/8/8/8/8/4k3/8/3RK3 w - - 0 1"},
                                  {"", "post"},
                                  {"", "sd 6"},
                                  {"", "go"},
                                  {"move ", "ping 1"},
                                  {"pong 1\n", "quit"}});
    // Both refusals come between two loads of the real tables. The last load leaves the good path
    // in force for the search that follows.
    EXPECT_NE(position_of(r.out, "Error (unknown tablebase kind): egtpath gaviota /tmp\n"), std::string::npos)
        << r.out;
    EXPECT_NE(position_of(r.out, "telluser no Syzygy tables found in /nonexistent/tables\n"),
              std::string::npos)
        << r.out;
    const bool shortest = position_of(r.out, "move d1d5\n") != std::string::npos ||
                          position_of(r.out, "move d1d2\n") != std::string::npos;
    EXPECT_TRUE(shortest) << r.out;
    // The thinking lines carry the tables' win (in the engine's own units).
    const std::vector<Thinking> lines = thinking_lines(r.out);
    ASSERT_FALSE(lines.empty()) << r.out;
    // The score is the same at each depth, as it comes from the tables and not from an estimate.
    // It lies below the 9000 above which another test here takes a score for a mate.
    for (const Thinking& t : lines) EXPECT_EQ(t.score, 6999) << r.out;
}

}  // namespace

namespace {

TEST(Xboard2, EgtpathNamesUnsoundTablesAndPlaysByTheSoundOnes) {
    if (!tablebases_built()) GTEST_SKIP() << "built without the Fathom library";
    // KQvK.rtbw is KRvK's copied under its name (its first probe aborted the engine), KPvK.rtbw a
    // real header with random bytes after it; KRvK's tables are sound.
    SyzygyScratch bad;
    for (const char* name : {"KQvK.rtbz", "KPvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"})
        bad.write(name, syzygy_fixture(name));
    bad.write("KQvK.rtbw", syzygy_fixture("KRvK.rtbw"));
    bad.write("KPvK.rtbw", syzygy_random_body(syzygy_fixture("KPvK.rtbw"), 7));
    const SessionResult r = talk({{"", "egtpath syzygy " + bad.path() + ":" + bad.path()},
                                  {"", "ping 1"},
                                  {"pong 1\n", "new"},
                                  {"", "force"},
                                  {"", "setboard 8/8/8/4k3/8/8/8/4K2Q w - - 0 1"},
                                  {"", "sd 8"},
                                  {"", "go"},
                                  {"move ", "force"},
                                  {"", "setboard 7k/8/8/3n4/8/8/8/3RK3 w - - 0 1"},
                                  {"", "go"},
                                  {"move ", "ping 2"},
                                  {"pong 2\n", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.err;
    const std::string at = "telluser Syzygy table " + bad.path() + "/";
    EXPECT_NE(position_of(
                  r.out, FEATURES + at + "KPvK.rtbw refused: its header is damaged\n" + at +
                             "KQvK.rtbw refused: its header holds other pieces than its name says\npong 1\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(count_occurrences(r.out, "move "), 2) << r.out;
    EXPECT_NE(position_of(r.out, "move d1d5\n"), std::string::npos) << r.out;
    for (const char* complaint : {"Assertion", "tbprobe", "munmap", "Incomplete"})
        EXPECT_EQ(r.err.find(complaint), std::string::npos) << r.err;
}

TEST(Xboard2, EgtpathNamesAFewRefusedTablesAndCountsThemAll) {
    if (!tablebases_built()) GTEST_SKIP() << "built without the Fathom library";
    // Each table under the name of the next: six refused, five named.
    const std::vector<std::string> names = {"KPvK.rtbw", "KPvK.rtbz", "KQvK.rtbw",
                                            "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"};
    SyzygyScratch bad;
    for (size_t i = 0; i < names.size(); ++i)
        bad.write(names[i], syzygy_fixture(names[(i + 2) % names.size()]));
    const SessionResult r =
        talk({{"", "egtpath syzygy " + bad.path()}, {"", "ping 1"}, {"pong 1\n", "quit"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(count_occurrences(r.out, "telluser Syzygy table " + bad.path() + "/"), 5) << r.out;
    EXPECT_NE(
        position_of(r.out,
                    "telluser Syzygy table files refused in all: 6\ntelluser no Syzygy tables found in " +
                        bad.path() + "\npong 1\n"),
        std::string::npos)
        << r.out;
}

}  // namespace

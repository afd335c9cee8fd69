// The real program thinking on the opponent's time: the prediction lines after its move, a ponder
// hit typed or given as an empty line, a miss answered from the real position, a take-back, the
// commands carried out while it ponders ("help", "time", "easy") and the ways a session can end
// while it ponders. The engine's clock starts at 0 s, so its own searches are short.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "movegen/movegen.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/make.h"
#include "position/types.h"
#include "search/search_thread.h"
#include "support/control_match.h"
#include "support/position_fixture.h"
#include "support/record.h"
#include "support/session_runner.h"

namespace {

const std::string BANNER = "Welcome to the chess playing program Tessaline KEL 0.24\n";
const std::string PONDERING = "\npondering..\n";  // not "*not* pondering.."
const std::string NOT_PONDERING = "*not* pondering..\n";
const std::string HIT = "0 0 0 0 ?\n";
const std::string HELP_LINE = "For kingside castling, enter O-O\n";
const std::string GAME_OVER = "Got new or result command.. game over..\n";

void expect_clean_exit(const SessionResult& r) {
    EXPECT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.out;
}

// The lines from a "move" line at `at` to the ponder start, read as a prediction block: the
// engine's move and its evaluation, the pick (from either source), "Assumed" and the prompt all
// showing one reply, then "pondering..". reply is "" when the text there is not such a block.
struct Prediction {
    std::string move, reply, source;
};

Prediction prediction_at(const std::string& out, size_t at) {
    size_t pos = at;
    const auto next_line = [&]() {
        const size_t nl = pos < out.size() ? out.find('\n', pos) : std::string::npos;
        if (nl == std::string::npos) return std::string();
        const std::string line = out.substr(pos, nl - pos);
        pos = nl + 1;
        return line;
    };
    const std::string move = next_line(), eval = next_line(), pick = next_line();
    const size_t from = pick.find(") from ");
    if (move.rfind("move ", 0) != 0 || eval.rfind("Static eval is ", 0) != 0 ||
        pick.rfind("picked (", 0) != 0 || from == std::string::npos)
        return {};
    Prediction p{move.substr(5), pick.substr(8, from - 8), pick.substr(from + 7)};
    const std::string rest = "Assumed " + p.reply + "\n\nPlease enter your move (or just enter to play " +
                             p.reply + ")\npondering..\n";
    if ((p.source != "PV" && p.source != "small search") || out.compare(pos, rest.size(), rest) != 0)
        return {};
    return p;
}

// The texts of the "move ..." lines, in order.
std::vector<std::string> moves_played(const std::string& out) {
    std::vector<std::string> moves;
    for (size_t at = out.find("move "); at != std::string::npos; at = out.find("move ", at + 1)) {
        if (at != 0 && out[at - 1] != '\n') continue;
        moves.push_back(out.substr(at + 5, out.find('\n', at) - at - 5));
    }
    return moves;
}

// The board diagram the engine prints after these moves from the start, the engine playing black
// (so the game's moves alternate opponent, engine).
std::string diagram_after(const std::vector<std::string>& moves) {
    set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 1);
    for (const std::string& m : moves) {
        rec.apply_game_move(rec.square_from_coordinates(m[0], m[1]), rec.square_from_coordinates(m[2], m[3]),
                            rec.promotion_piece);
    }
    testing::internal::CaptureStdout();
    rec.print_board();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// ---- A deterministic line: Legal's mate ------------------------------------------------------

// After 1.e4 e5 2.Nf3 d6 3.Bc4 Bg4 4.Nc3 g6 5.Nxe5 Bxd1 the engine (white) mates in two:
// 6.Bxf7+ Ke7 (forced) 7.Nd5#. The search sees the mate at once and its line holds the reply.
std::vector<SessionStep> legal_mate_setup() {
    std::vector<SessionStep> steps = {{"", "force"}};
    for (const char* m : {"e2e4", "e7e5", "g1f3", "d7d6", "f1c4", "c8g4", "b1c3", "g7g6", "f3e5", "g4d1"})
        steps.push_back({"", m});
    steps.push_back({"", "go"});
    return steps;
}

// Where the engine's 6.Bxf7+ and the prediction of the forced reply from its line start, npos if
// they are not there.
size_t mate_prediction_at(const std::string& out) {
    const size_t at = out.find("move c4f7\n");
    if (at == std::string::npos) return at;
    const Prediction p = prediction_at(out, at);
    return p.reply == "e8e7" && p.source == "PV" ? at : std::string::npos;
}
// After the mate black has no legal move: the engine claims the result and the game is over.
const std::string MATE_CLAIM = "1-0 {White mates}\n";

struct HitCase {
    const char* name;
    const char* typed;
    const char* echoed;  // what the engine says about the line before the hit
};

const HitCase HIT_CASES[] = {
    {"typed_move", "e8e7", ""},
    {"empty_line", "", "You're playing e8e7? Ok..\n"},
};

class PonderHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(PonderHit, PlaysTheReplyFromThePonderSearchWithoutAnotherRead) {
    const HitCase& c = GetParam();
    std::vector<SessionStep> steps = legal_mate_setup();
    // Force mode left the clock below zero; ten seconds keep the search going after the hit.
    steps.push_back({PONDERING, "time 1000"});
    steps.push_back({"", c.typed});
    // Nothing more is sent until the engine has answered and settled: the hit needs no other line.
    steps.push_back({MATE_CLAIM, "quit"});
    SessionOptions options;
    options.timeout_seconds = 20;
    const SessionResult r = run_session(steps, options);
    expect_clean_exit(r);

    const size_t predicted = mate_prediction_at(r.out);
    ASSERT_NE(predicted, std::string::npos) << r.out;
    const size_t hit = r.out.find(std::string(c.echoed) + HIT, predicted);
    ASSERT_NE(hit, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("making move straight away..", predicted), std::string::npos) << r.out;
    const std::vector<std::string> moves = moves_played(r.out);
    ASSERT_EQ(moves.size(), 2u) << r.out;
    EXPECT_GT(r.out.find("\nmove " + moves[1] + "\n"), hit);
    EXPECT_NE(r.out.find("\nmove " + moves[1] + "\n" + MATE_CLAIM, hit), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Lines, PonderHit, ::testing::ValuesIn(HIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// 1.e4 e5 2.Nf3 d6 3.Bc4 Bg4 4.Nc3 g6 5.Nxe5 Bxd1 6.Bxf7+ Ke7, white to move.
constexpr const char* LEGAL_MATE_REPLIED = "rn1q1bnr/ppp1kB1p/3p2p1/4N3/4P3/2N5/PPPP1PPP/R1BbK2R";

// True if the engine (white) may play this move text in LEGAL_MATE_REPLIED.
bool legal_in_legal_mate_replied(const std::string& move) {
    set_position(LEGAL_MATE_REPLIED, 0);
    build_attack_tables();
    rec.ply = 1;
    rec.iteration_depth = 3;  // full moves, not captures only
    if (move == "e1g1") return rec.engine_castle_legal(CASTLE_WHITE_KING_SIDE) == 1;
    const int from = rec.square_from_coordinates(move[0], move[1]);
    const int to = rec.square_from_coordinates(move[2], move[3]);
    if (rec.check_engine_move(from, to) != 1) return false;
    rec.apply_game_move(from, to, rec.promotion_piece);
    rec.rebuild_piece_lists();
    return rec.engine_king_attacked() == 0;
}

// With the clock gone the hit stops the ponder search before it has completed anything; the
// engine answers at once, and with a move of this position.
TEST(PonderSession, HitPastTheBudgetMovesAtOnceWithALegalMove) {
    std::vector<SessionStep> steps = legal_mate_setup();
    steps.push_back({PONDERING, "e8e7"});
    // The answer may or may not mate (then the game is over and nothing more is printed).
    steps.push_back({HIT + "move ", "quit"});
    SessionOptions options;
    options.timeout_seconds = 20;
    const SessionResult r = run_session(steps, options);
    expect_clean_exit(r);
    const size_t predicted = mate_prediction_at(r.out);
    ASSERT_NE(predicted, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("making move straight away..\n" + HIT, predicted), std::string::npos) << r.out;
    const std::vector<std::string> moves = moves_played(r.out);
    ASSERT_EQ(moves.size(), 2u) << r.out;
    EXPECT_TRUE(legal_in_legal_mate_replied(moves[1])) << moves[1] << "\n" << r.out;
}

// ---- From the opening, the engine playing black ------------------------------------------------

TEST(PonderSession, PredictionLinesAfterTheEnginesMove) {
    const SessionResult r = run_session({{"", "e2e4"}, {PONDERING, "quit"}});
    expect_clean_exit(r);
    const Prediction p = prediction_at(r.out, r.out.find("move "));
    EXPECT_NE(p.reply, "") << r.out;
    EXPECT_EQ(moves_played(r.out).size(), 1u) << r.out;
}

// A move that is legal after 1.e4 and any black reply and differs from the prediction.
std::string miss_for(const std::string& predicted) {
    for (const char* m : {"d2d4", "g1f3", "b1c3"})
        if (predicted != m) return m;
    return "";
}

TEST(PonderSession, MissIsTakenBackAndTheTypedMoveAnsweredFromTheRealPosition) {
    const std::string dir = make_scratch_dir();
    ASSERT_FALSE(dir.empty());
    EngineProcess e;
    ASSERT_TRUE(start_engine(e, ENGINE_SMALL_PATH, dir));
    send_line(e, "e2e4");
    const std::string first = wait_for_line(e, {"move "}, 30);
    ASSERT_FALSE(first.empty()) << e.out;
    const std::string assumed = wait_for_line(e, {"Assumed "}, 30);
    ASSERT_FALSE(assumed.empty()) << e.out;
    ASSERT_FALSE(wait_for_line(e, {"pondering.."}, 30).empty()) << e.out;
    const size_t ponder_start = e.out.size();

    const std::string miss = miss_for(assumed.substr(8));
    send_line(e, miss);
    const std::string second = wait_for_line(e, {"move "}, 30);
    ASSERT_FALSE(second.empty()) << e.out;
    ASSERT_FALSE(wait_for_line(e, {"pondering..", "*not* pondering.."}, 30).empty()) << e.out;
    EXPECT_EQ(e.out.find(HIT, ponder_start), std::string::npos) << "a miss is no hit\n" << e.out;

    // A take-back prints the board as it really stands (the new prediction taken back), then the
    // board a full move earlier, where the missed prediction must not show either.
    const size_t before_undo = e.out.size();
    send_line(e, "undo");
    // Each diagram opens and closes with a line of border cells only.
    for (int border_line = 0; border_line < 4; ++border_line)
        ASSERT_FALSE(wait_for_line(e, {std::string(20, ' ')}, 30).empty()) << e.out;
    send_line(e, "quit");
    const int status = stop_engine(e);
    std::filesystem::remove_all(dir);

    const std::string m1 = first.substr(5), m2 = second.substr(5);
    const std::string now = diagram_after({"e2e4", m1, miss, m2});
    const std::string earlier = diagram_after({"e2e4", m1});
    EXPECT_NE(e.out.find(now + earlier, before_undo), std::string::npos)
        << "after e2e4 " << m1 << " " << miss << " " << m2 << ":\n"
        << now << "then\n"
        << earlier << "got:\n"
        << e.out.substr(before_undo);
    EXPECT_EQ(status, 0);
}

TEST(PonderSession, UndoWhilePonderingTakesBackAFullMove) {
    const std::string at_start = diagram_after({});
    const SessionResult r = run_session({{"", "e2e4"},
                                         {PONDERING, "undo"},
                                         {at_start, "e2e4"},  // legal only if the game went back
                                         {PONDERING, "quit"}});
    expect_clean_exit(r);
    const std::vector<std::string> moves = moves_played(r.out);
    ASSERT_EQ(moves.size(), 2u) << r.out;
    // The real position (the prediction taken back), then the start.
    const std::string now = diagram_after({"e2e4", moves[0]});
    const size_t shown = r.out.find(now + at_start, r.out.find(PONDERING));
    ASSERT_NE(shown, std::string::npos) << now << at_start << r.out;
    EXPECT_GT(r.out.find("move " + moves[1] + "\n", shown), shown) << r.out;
}

TEST(PonderSession, CommandsWhilePonderingAreCarriedOutAndTheMoveStillAwaited) {
    const SessionResult r = run_session({{"", "e2e4"},
                                         {PONDERING, "help"},
                                         {HELP_LINE, "xyzzy"},  // not a command: ignored
                                         {"", "d2d5"},          // not a legal move: ignored
                                         {"", "d2d4"},
                                         {PONDERING, "quit"}});
    expect_clean_exit(r);
    const size_t ponder = r.out.find(PONDERING);
    const size_t help = r.out.find(HELP_LINE);
    ASSERT_NE(ponder, std::string::npos) << r.out;
    EXPECT_GT(help, ponder) << r.out;
    ASSERT_EQ(moves_played(r.out).size(), 2u) << r.out;
    EXPECT_GT(r.out.find("\nmove ", ponder), help) << "d2d4 is answered after the help\n" << r.out;
}

struct EasyCase {
    const char* name;
    std::vector<SessionStep> steps;
    int plain_moves;  // engine moves followed by the eval line and "*not* pondering.." alone
};

const EasyCase EASY_CASES[] = {
    {"before_the_game", {{"", "easy"}, {"", "e2e4"}, {NOT_PONDERING, "quit"}}, 1},
    {"while_pondering", {{"", "e2e4"}, {PONDERING, "easy"}, {"", "d2d4"}, {NOT_PONDERING, "quit"}}, 1},
};

class PonderingSwitchedOff : public ::testing::TestWithParam<EasyCase> {};

TEST_P(PonderingSwitchedOff, PrintsNothingOfThePredictionAndWaits) {
    const EasyCase& c = GetParam();
    const SessionResult r = run_session(c.steps);
    expect_clean_exit(r);
    const std::vector<std::string> moves = moves_played(r.out);
    ASSERT_FALSE(moves.empty()) << r.out;
    // The last move is followed by its evaluation and "*not* pondering.." alone, and nothing else.
    const size_t last_move = r.out.rfind("\nmove ") + 1;
    const size_t eval = last_move + 6 + moves.back().size();
    EXPECT_EQ(r.out.compare(eval, 15, "Static eval is "), 0) << r.out;
    const size_t after_eval = r.out.find('\n', eval) + 1;
    EXPECT_EQ(r.out.substr(after_eval), NOT_PONDERING) << r.out;
    EXPECT_EQ(count_occurrences(r.out, "Assumed "), static_cast<int>(moves.size()) - c.plain_moves) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, PonderingSwitchedOff, ::testing::ValuesIn(EASY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// "time" typed while pondering sets the clock for the real search that a hit starts. Pondered for
// more than a second on the 0 s clock the engine moves at once after the hit; with 1000 s it
// keeps thinking after it.
TEST(PonderSession, TimeWhilePonderingSetsTheClockOfTheSearchAfterAHit) {
    for (const bool set_clock : {false, true}) {
        SCOPED_TRACE(set_clock ? "time 100000" : "no time line");
        const std::string dir = make_scratch_dir();
        ASSERT_FALSE(dir.empty());
        EngineProcess e;
        ASSERT_TRUE(start_engine(e, ENGINE_SMALL_PATH, dir));
        send_line(e, "e2e4");
        ASSERT_FALSE(wait_for_line(e, {"pondering.."}, 30).empty()) << e.out;
        if (set_clock) send_line(e, "time 100000");
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        send_line(e, "");
        ASSERT_FALSE(wait_for_line(e, {"0 0 0 0 ?"}, 10).empty()) << e.out;
        const bool straight_away = e.out.find("making move straight away..\n") != std::string::npos;
        const std::string answer = wait_for_line(e, {"move "}, 1.0);
        if (set_clock) {
            EXPECT_FALSE(straight_away) << e.out;
            EXPECT_EQ(answer, "") << "still thinking on a 1000 s clock\n" << e.out;
            send_line(e, "new");  // read by the search on the engine's own time
            EXPECT_FALSE(wait_for_line(e, {GAME_OVER.substr(0, GAME_OVER.size() - 1)}, 10).empty()) << e.out;
        } else {
            EXPECT_TRUE(straight_away) << e.out;
            EXPECT_NE(answer, "") << e.out;
        }
        send_line(e, "quit");
        EXPECT_EQ(stop_engine(e), 0) << e.out;
        std::filesystem::remove_all(dir);
    }
}

// ---- Ends while pondering ----------------------------------------------------------------------

struct EndCase {
    const char* name;
    SessionStep step;  // sent once the engine ponders
};

const EndCase END_CASES[] = {
    {"quit", {PONDERING, "quit"}},
    {"exit", {PONDERING, "exit"}},
    {"end_of_input", {PONDERING, "", true}},  // nothing sent: the input is closed
    {"end_of_input_after_a_command", {PONDERING, "help", false}},
};

class EndWhilePondering : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndWhilePondering, EndsTheProcessWithStatusZero) {
    const EndCase& c = GetParam();
    SessionOptions options;
    options.timeout_seconds = 20;
    const SessionResult r = run_session({{"", "e2e4"}, c.step}, options);
    expect_clean_exit(r);
    EXPECT_EQ(moves_played(r.out).size(), 1u) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, EndWhilePondering, ::testing::ValuesIn(END_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PonderSession, NewWhilePonderingStartsTheNextGameAtOnce) {
    const SessionResult r = run_session({{"", "e2e4"}, {PONDERING, "new"}, {BANNER, "quit"}});
    expect_clean_exit(r);
    EXPECT_EQ(count_occurrences(r.out, BANNER), 2) << r.out;
    EXPECT_EQ(r.out.find(GAME_OVER), std::string::npos) << "only a search on its own time says this\n"
                                                        << r.out;
    EXPECT_EQ(moves_played(r.out).size(), 1u) << r.out;
}

}  // namespace

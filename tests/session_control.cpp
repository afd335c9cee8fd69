// The engine on the clock, as a program: "new"/"result" typed while it thinks end the game, and
// in a relayed game with "level" and "time" updates no move takes longer than its hard cap.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/control_match.h"
#include "support/session_runner.h"

namespace {

const std::string BANNER = "Welcome to the chess playing program Tessaline KEL 0.24\n";
const std::string GAME_OVER = "Got new or result command.. game over..\n";

class EndWhileThinking : public ::testing::TestWithParam<const char*> {};

TEST_P(EndWhileThinking, EndsTheGameAndStartsANewOne) {
    SessionOptions options;
    options.timeout_seconds = 60;
    // Five minutes: the first search is budgeted for seconds, so the line arrives mid-search.
    const SessionResult r = run_session({{"", "new"},
                                         {"", "level 0 5 0"},
                                         {"", "go"},
                                         {"\n11 ", "time 500"},  // read and dropped while thinking
                                         {"", GetParam()},
                                         {GAME_OVER + BANNER, "quit"}},
                                        options);
    EXPECT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(count_occurrences(r.out, GAME_OVER), 1) << r.out;
    EXPECT_EQ(count_occurrences(r.out, "move "), 0) << "the interrupted search plays nothing\n" << r.out;
    EXPECT_EQ(count_occurrences(r.out, BANNER), 3) << r.out;  // start, "new", the restart
}

INSTANTIATE_TEST_SUITE_P(Words, EndWhileThinking, ::testing::Values("new", "result 1-0 {White mates}"),
                         [](const auto& info) {
                             return info.index == 0 ? std::string("new") : std::string("result");
                         });

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Time the poll may run past the cap: charges come in steps of just over 100 ms, and the
// process needs a moment to unwind, print and be read.
constexpr double POLL_GRANULARITY = 0.25;

TEST(TimedGame, EveryMoveStaysWithinItsTimeCap) {
    const std::string dir = make_scratch_dir();
    ASSERT_FALSE(dir.empty());
    EngineProcess white, black;
    ASSERT_TRUE(start_engine(white, ENGINE_SMALL_PATH, dir));
    ASSERT_TRUE(start_engine(black, ENGINE_SMALL_PATH, dir));
    for (EngineProcess* e : {&white, &black}) {
        send_line(*e, "new");
        send_line(*e, "easy");  // no pondering: each engine thinks only on its own time
        send_line(*e, "level 40 1 0");
    }
    send_line(black, "white");  // the engine plays black
    // The game start clears the big tables; "help" answers once that is done, so the clocks
    // start when the engines are ready, as an interface would see after its set-up commands.
    for (EngineProcess* e : {&white, &black}) {
        send_line(*e, "help");
        ASSERT_FALSE(wait_for_line(*e, {"For kingside castling"}, 30).empty()) << e->out;
    }

    // Each engine's first move is timed by its own clock: 60 s, so at most 7.5 s ("time" is not
    // a set-up command, so black's first search also runs on its own clock).
    auto start = std::chrono::steady_clock::now();
    send_line(white, "go");
    std::string line = wait_for_line(white, {"move "}, 30);
    ASSERT_FALSE(line.empty()) << white.out;
    EXPECT_LE(seconds_since(start), 60.0 / 8 + POLL_GRANULARITY);
    start = std::chrono::steady_clock::now();
    send_line(black, line.substr(5));
    line = wait_for_line(black, {"move "}, 30);
    ASSERT_FALSE(line.empty()) << black.out;
    EXPECT_LE(seconds_since(start), 60.0 / 8 + POLL_GRANULARITY);

    // Then every move is preceded by a "time" update; the cap is an eighth of that clock.
    const int clocks_cs[] = {800, 300, 150, 2000, 500, 1200};
    const std::vector<std::string> results = {"1-0", "0-1", "1/2-1/2", "resign"};
    EngineProcess* mover = &white;
    EngineProcess* waiting = &black;
    int plies = 2;
    for (int i = 0; i < 12; ++i) {
        // Did the last move end the game?
        std::vector<std::string> after_move = results;
        after_move.push_back("Static eval is");
        const std::string after = wait_for_line(*waiting, after_move, 10);
        ASSERT_FALSE(after.empty()) << waiting->out;
        if (after.rfind("Static eval is", 0) != 0) break;

        const int clock_cs = clocks_cs[i % 6];
        const double cap = clock_cs * 0.01 / 8;
        send_line(*mover, "time " + std::to_string(clock_cs));
        start = std::chrono::steady_clock::now();
        send_line(*mover, line.substr(5));
        std::vector<std::string> answers = results;
        answers.push_back("move ");
        line = wait_for_line(*mover, answers, 30);
        const double used = seconds_since(start);
        ASSERT_FALSE(line.empty()) << "no answer to " << line << "\n" << mover->out;
        if (line.rfind("move ", 0) != 0) break;  // no legal move: the game is over
        EXPECT_LE(used, cap + POLL_GRANULARITY) << "ply " << plies + 1 << " with time " << clock_cs;
        ++plies;
        std::swap(mover, waiting);
    }
    EXPECT_GE(plies, 8) << white.out << "\n----\n" << black.out;
    EXPECT_EQ(stop_engine(white), 0);
    EXPECT_EQ(stop_engine(black), 0);
}

}  // namespace

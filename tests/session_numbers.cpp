// Numbers of any size and sign in the commands that carry them ("level" M B I, "time", "otim"),
// against the real program: each saturates at its command's bounds, so the engine neither
// overflows (the sanitizer build stops on that) nor misreads the value's sign or field. What the
// clock became shows in how the engine plays its next move: a huge clock keeps it thinking (until
// "new" ends the game), a clock at or below zero makes it move at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/control_match.h"

namespace {

const std::string GAME_OVER = "Got new or result command.. game over..";
const std::string HUGE = "99999999999999999999";  // beyond every integer type

enum class Next { Moves, Thinks };

struct Extreme {
    const char* name;
    std::vector<std::string> before_game;  // set-up lines before the opponent's first move
    std::vector<std::string> in_game;      // lines after the engine's first move
    Next first, second;  // the engine's first move, and its reply to d2d4 (when the game goes on)
};

const Extreme CASES[] = {
    // "level" M: any negative count is no time control (the default empty clock, so the engine
    // moves at once, and the increment is not read); a huge count is a period beyond the game.
    {"level_moves_huge_negative", {"level -" + HUGE + " 0 " + HUGE}, {}, Next::Moves, Next::Moves},
    {"level_moves_long_long_min", {"level -9223372036854775808 0 " + HUGE}, {}, Next::Moves, Next::Moves},
    {"level_moves_huge", {"level " + HUGE + " 5 0"}, {}, Next::Moves, Next::Moves},
    // "level" B: the clock is B minutes; a new period adds them again after every move of a
    // one-move period (where minutes times 60 once overflowed an int).
    {"level_minutes_huge", {"level 40 " + HUGE + " 0"}, {}, Next::Thinks, Next::Thinks},
    {"level_minutes_huge_one_move_period", {"level 1 " + HUGE + " 0"}, {}, Next::Thinks, Next::Thinks},
    {"level_minutes_huge_negative", {"level 40 -" + HUGE + " 0"}, {}, Next::Moves, Next::Moves},
    {"level_minutes_huge_negative_one_move_period",
     {"level 1 -" + HUGE + " 0"},
     {},
     Next::Moves,
     Next::Moves},
    {"level_minutes_int_overflow_one_move_period", {"level 1 -999999999 0"}, {}, Next::Moves, Next::Moves},
    // "level" I: the increment arrives after the first search.
    {"level_increment_huge", {"level 0 0 " + HUGE}, {}, Next::Moves, Next::Thinks},
    {"level_increment_huge_negative", {"level 0 0 -" + HUGE}, {}, Next::Moves, Next::Moves},
    // "time": centiseconds, read while the engine waits for a move.
    {"time_huge", {}, {"time " + HUGE}, Next::Moves, Next::Thinks},
    {"time_long_long_max", {}, {"time 9223372036854775807"}, Next::Moves, Next::Thinks},
    {"time_huge_negative", {}, {"time -" + HUGE}, Next::Moves, Next::Moves},
    {"time_long_long_min", {}, {"time -9223372036854775808"}, Next::Moves, Next::Moves},
    // "otim": the opponent's clock, which this engine does not use.
    {"otim_huge", {"otim " + HUGE}, {"otim " + HUGE}, Next::Moves, Next::Moves},
    {"otim_huge_negative", {"otim -" + HUGE}, {"otim -" + HUGE}, Next::Moves, Next::Moves},
};

// A move comes at once with an empty or negative clock (a fraction of a second, more on a loaded
// machine or under the sanitizers); a thinking engine with a clock of years moves in neither bound.
constexpr double MOVE_WAIT_SECONDS = 30;
constexpr double THINK_WAIT_SECONDS = 2;

class ExtremeNumbers : public ::testing::TestWithParam<Extreme> {};

// Waits for the engine's next move as `expected` says: a move line, or none for a while, after
// which "new" ends the search and the game (game_on = false). True when the engine did as expected.
bool next_move(EngineProcess& engine, Next expected, bool& game_on) {
    if (expected == Next::Moves) return !wait_for_line(engine, {"move "}, MOVE_WAIT_SECONDS).empty();
    if (!wait_for_line(engine, {"move "}, THINK_WAIT_SECONDS).empty()) return false;
    send_line(engine, "new");
    game_on = false;
    return !wait_for_line(engine, {GAME_OVER}, MOVE_WAIT_SECONDS).empty();
}

TEST_P(ExtremeNumbers, SaturateAndPlayOn) {
    const Extreme& c = GetParam();
    const std::string dir = make_scratch_dir();
    ASSERT_FALSE(dir.empty());
    EngineProcess engine;
    ASSERT_TRUE(start_engine(engine, ENGINE_SMALL_PATH, dir));
    send_line(engine, "easy");
    for (const std::string& line : c.before_game) send_line(engine, line);
    send_line(engine, "e2e4");
    bool game_on = true;
    EXPECT_TRUE(next_move(engine, c.first, game_on))
        << "first move: expected the engine to " << (c.first == Next::Moves ? "move" : "think") << "\n"
        << engine.out;
    if (game_on) {
        for (const std::string& line : c.in_game) send_line(engine, line);
        send_line(engine, "d2d4");
        EXPECT_TRUE(next_move(engine, c.second, game_on))
            << "second move: expected the engine to " << (c.second == Next::Moves ? "move" : "think") << "\n"
            << engine.out;
    }
    send_line(engine, "quit");
    EXPECT_EQ(stop_engine(engine), 0) << engine.out;
}

INSTANTIATE_TEST_SUITE_P(Commands, ExtremeNumbers, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

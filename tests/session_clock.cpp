// Whole games on short clocks with the real program, in UCI and in the second xboard version: the
// test keeps both clocks as an interface does (the wall time from the command to the move, the
// increment after it, a new period's time after its last move) and the engine must never run out
// of time, whatever the control: sudden death, increment, moves to go, an overhead above the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/control_match.h"
#include "support/referee.h"

namespace {

// A middlegame with both kings castled (the referee knows no castling), far from any book.
const std::string START = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2N1PN2/PP2BPPP/R1BQ1RK1 w - - 0 8";
constexpr int MAX_PLIES = 200;  // 100 moves a side: long past where short clocks used to run dry

struct Control {
    const char* name;
    long long base_ms, increment_ms;
    int period;             // moves per period; 0: the whole game
    long long overhead_ms;  // the engine's Move Overhead
};

// What the game showed: plies played, the least either clock held after a move (ms), the first
// fault (an illegal or missing move) or "".
struct Outcome {
    int plies = 0;
    double least_ms = 1e18;
    std::string fault;
};

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Charges the side that moved `spent` ms for its made-th move and notes what its clock held when
// the move arrived; then the increment and, after a period's last move, the next period's time.
void charge(double& clock, double spent, int made, const Control& c, Outcome& o) {
    clock -= spent;
    o.least_ms = std::min(o.least_ms, clock);
    clock += static_cast<double>(c.increment_ms);
    if (c.period > 0 && made % c.period == 0) clock += static_cast<double>(c.base_ms);
}

int moves_to_go(int made, const Control& c) { return c.period > 0 ? c.period - made % c.period : 0; }

// One engine plays both sides through UCI.
Outcome uci_game(const Control& c) {
    Outcome o;
    EngineProcess engine;
    const std::string dir = make_scratch_dir();
    if (dir.empty() || !start_engine(engine, ENGINE_SMALL_PATH, dir)) {
        o.fault = "no engine";
        return o;
    }
    send_line(engine, "uci");
    send_line(engine, "setoption name Move Overhead value " + std::to_string(c.overhead_ms));
    send_line(engine, "ucinewgame");
    send_line(engine, "isready");
    if (wait_for_line(engine, {"readyok"}, 60) != "readyok") o.fault = "no readyok";
    RefereeBoard board = referee_board(START);
    double clock[2] = {static_cast<double>(c.base_ms), static_cast<double>(c.base_ms)};
    int made[2] = {0, 0};
    std::string moves;
    while (o.fault.empty() && o.plies < MAX_PLIES && !referee_legal_moves(board).empty()) {
        const int side = board.white_to_move ? 0 : 1;
        std::string go = "go wtime " + std::to_string(static_cast<long long>(clock[0])) + " btime " +
                         std::to_string(static_cast<long long>(clock[1])) + " winc " +
                         std::to_string(c.increment_ms) + " binc " + std::to_string(c.increment_ms);
        if (c.period > 0) go += " movestogo " + std::to_string(moves_to_go(made[side], c));
        send_line(engine, "position fen " + START + (moves.empty() ? "" : " moves" + moves));
        const auto start = std::chrono::steady_clock::now();
        send_line(engine, go);
        const std::string best = wait_for_line(engine, {"bestmove"}, 30);
        const double spent = ms_since(start);
        const std::string move = best.size() > 9 ? best.substr(9, best.find(' ', 9) - 9) : "";
        if (move.empty() || !referee_play_text(board, move)) {
            o.fault = "move '" + best + "' after" + moves;
            break;
        }
        moves += " " + move;
        ++made[side];
        charge(clock[side], spent, made[side], c, o);
        ++o.plies;
    }
    send_line(engine, "quit");
    if (stop_engine(engine) != 0 && o.fault.empty()) o.fault = "exit status";
    return o;
}

// Two engines, one a side, through the second xboard version; "level" sets the control, "time"
// and "otim" report the clocks before each move.
Outcome xboard2_game(const Control& c) {
    Outcome o;
    EngineProcess engines[2];
    // "level" takes whole seconds of increment and minutes:seconds of base time.
    const std::string level = "level " + std::to_string(c.period) + " 0:" + std::to_string(c.base_ms / 1000) +
                              " " + std::to_string(c.increment_ms / 1000);
    for (EngineProcess& e : engines) {
        const std::string dir = make_scratch_dir();
        if (dir.empty() || !start_engine(e, ENGINE_SMALL_PATH, dir)) {
            o.fault = "no engine";
            return o;
        }
        for (const std::string& line : {std::string("xboard"), std::string("protover 2"), std::string("new"),
                                        "option Move Overhead=" + std::to_string(c.overhead_ms), level,
                                        std::string("force"), "setboard " + START, std::string("ping 1")})
            send_line(e, line);
        if (wait_for_line(e, {"pong 1"}, 60) != "pong 1") o.fault = "no pong";
    }
    RefereeBoard board = referee_board(START);
    double clock[2] = {static_cast<double>(c.base_ms), static_cast<double>(c.base_ms)};
    // xboard counts the moves to a control by the game's move number: at START's 8th move each side
    // has made 7.
    int made[2] = {7, 7};
    bool started[2] = {false, false};
    std::string last;
    while (o.fault.empty() && o.plies < MAX_PLIES && !referee_legal_moves(board).empty()) {
        const int side = board.white_to_move ? 0 : 1;
        EngineProcess& e = engines[side];
        send_line(e, "time " + std::to_string(static_cast<long long>(clock[side] / 10)));
        send_line(e, "otim " + std::to_string(static_cast<long long>(clock[side ^ 1] / 10)));
        const auto start = std::chrono::steady_clock::now();
        // Its first move starts with "go"; later ones answer the opponent's move.
        send_line(e,
                  !started[side] ? (last.empty() ? "go" : "usermove " + last + "\ngo") : "usermove " + last);
        started[side] = true;
        // The engine also ends a game by a rule the referee does not know (repetition, fifty moves).
        const std::string answer = wait_for_line(e, {"move ", "1-0 ", "0-1 ", "1/2-1/2 "}, 30);
        if (answer.rfind("move ", 0) != 0 && !answer.empty()) break;
        const double spent = ms_since(start);
        const std::string move = answer.size() > 5 ? answer.substr(5) : "";
        if (move.empty() || !referee_play_text(board, move)) {
            o.fault = "move '" + answer + "' at ply " + std::to_string(o.plies);
            break;
        }
        last = move;
        ++made[side];
        charge(clock[side], spent, made[side], c, o);
        ++o.plies;
    }
    for (EngineProcess& e : engines) {
        send_line(e, "quit");
        if (stop_engine(e) != 0 && o.fault.empty()) o.fault = "exit status";
    }
    return o;
}

const Control UCI_CONTROLS[] = {
    {"sudden_death_1s", 1000, 0, 0, 10},
    {"increment_1s_10ms", 1000, 10, 0, 10},
    {"moves_to_go_10_in_1s", 1000, 0, 10, 10},
    // The overhead is more than the clock can ever give one move.
    {"overhead_above_clock", 1000, 50, 0, 2000},
};

// One game per control, each kept to its clock.
template <size_t N>
void expect_games_on_time(const Control (&controls)[N], Outcome (*play)(const Control&)) {
    for (const Control& c : controls) {
        const Outcome o = play(c);
        EXPECT_EQ(o.fault, "") << c.name;
        // Mates end some games early; none ends before the clocks were tried.
        EXPECT_GE(o.plies, 20) << c.name;
        EXPECT_GT(o.least_ms, 0) << c.name << " after " << o.plies << " plies";
        std::printf("%s: %d plies, least clock %.0f ms\n", c.name, o.plies, o.least_ms);
    }
}

TEST(ClockGames, UciNeverRunsOutOfTime) { expect_games_on_time(UCI_CONTROLS, uci_game); }

const Control XBOARD2_CONTROLS[] = {
    {"sudden_death_1s", 1000, 0, 0, 10},
    {"moves_to_go_10_in_1s", 1000, 0, 10, 10},
};

TEST(ClockGames, Xboard2NeverRunsOutOfTime) { expect_games_on_time(XBOARD2_CONTROLS, xboard2_game); }

}  // namespace

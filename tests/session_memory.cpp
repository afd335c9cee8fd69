// What the big tables cost the real program, under UCI and xboard 2: the first answer to "isready"
// (or "ping") comes at once however large the tables, a search may start while they are being made
// resident, quitting does not wait for them, and the resident memory follows what Hash or memory
// asks.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/control_match.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;  // shadow memory swells the resident set; everything runs slower
#else
constexpr bool SANITIZED = false;
#endif
constexpr double SLOWDOWN = SANITIZED ? 20 : 1;

constexpr long long MIB = 1024;  // in the KiB of /proc/PID/status

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The process's resident set in KiB (VmRSS), 0 when it cannot be read.
long long resident_kib(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    return 0;
}

using Lines = std::vector<std::pair<std::string, std::string>>;  // (line, answer to wait for or "")

// Sends the lines, waiting for each answer; false when one does not come.
bool talk(EngineProcess& engine, const Lines& lines) {
    for (const auto& [line, answer] : lines) {
        send_line(engine, line);
        if (!answer.empty() && wait_for_line(engine, {answer}, 60).empty()) return false;
    }
    return true;
}

// One conversation: the lines that start it (each waited for when it has an answer), the line that
// asks for the big tables (a new size), and the question whose answer says the engine is ready.
struct Conversation {
    const char* name;
    Lines start;
    std::vector<std::string> resize;
    std::string question, answer;
    std::vector<std::string> search;  // a search started at once, and its last line's start
    std::string searched;
};

const Conversation UCI = {
    .name = "UCI",
    .start = {{"uci", "uciok"}},
    .resize = {"setoption name Hash value 1024"},
    .question = "isready",
    .answer = "readyok",
    .search = {"position startpos", "go depth 10"},
    .searched = "bestmove",
};
const Conversation XBOARD = {
    .name = "xboard",
    .start = {{"xboard", ""}, {"protover 2", "feature done=1"}},
    .resize = {"memory 1200"},
    .question = "ping 1",
    .answer = "pong 1",
    .search = {"new", "sd 10", "go"},
    .searched = "move ",
};

// The big engine's tables (288 + 128 MiB) and then a 1 GiB table take the kernel most time without
// large pages, which some machines lack. The first answer still comes at once while they are made
// resident (the margin is for a loaded machine), a search goes on meanwhile, and "quit" ends the
// program without waiting for the rest.
TEST(SessionMemory, TheFirstAnswerComesAtOnceAndQuitDoesNotWait) {
    // Inherited by the engine: every page a small one, as on a machine without large pages.
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    for (const Conversation& c : {UCI, XBOARD}) {
        SCOPED_TRACE(c.name);
        const std::string dir = make_scratch_dir();
        ASSERT_FALSE(dir.empty());
        EngineProcess engine;
        ASSERT_TRUE(start_engine(engine, ENGINE_PATH, dir));
        ASSERT_TRUE(talk(engine, c.start)) << engine.out;
        for (const std::string& line : c.resize) send_line(engine, line);
        const auto asked = std::chrono::steady_clock::now();
        send_line(engine, c.question);
        ASSERT_EQ(wait_for_line(engine, {c.answer}, 60), c.answer) << engine.out;
        EXPECT_LT(seconds_since(asked), 0.3 * SLOWDOWN);

        for (const std::string& line : c.search) send_line(engine, line);
        ASSERT_FALSE(wait_for_line(engine, {c.searched}, 60).empty()) << engine.out;
        const auto quitting = std::chrono::steady_clock::now();
        send_line(engine, "quit");
        EXPECT_EQ(stop_engine(engine), 0);  // a ThreadSanitizer report would make it 66
        EXPECT_LT(seconds_since(quitting), 0.5 * SLOWDOWN);
    }
}

// Waits up to a minute for the resident set to reach `least` KiB (the tables are made resident in
// the background), then lets it settle; returns what it is then.
long long settled_resident_kib(int pid, long long least) {
    const auto start = std::chrono::steady_clock::now();
    while (resident_kib(pid) < least && seconds_since(start) < 60)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return resident_kib(pid);
}

// Hash 512 gives a 512 MiB table (a power of two of buckets gave 288), resident beside the
// move-ordering tables (128 MiB) and the game record (28 MiB); xboard's memory 600 with two cores is
// 600 MiB in all, the table taking what the fixed tables and the second thread's record leave.
TEST(SessionMemory, TheResidentSetFollowsTheRequest) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizers' shadow memory counts in the resident set";
    struct Case {
        const char* name;
        Lines lines;
        long long least_mib, most_mib;
    };
    const Case cases[] = {
        {"Hash 512",
         {{"uci", "uciok"}, {"setoption name Hash value 512", ""}, {"isready", "readyok"}},
         500 + 128 + 28,
         512 + 128 + 28 + 16},
        {"memory 600, cores 2",
         {{"xboard", ""},
          {"protover 2", "feature done=1"},
          {"memory 600", ""},
          {"cores 2", ""},
          {"ping 1", "pong 1"}},
         600 - 6,
         600 + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = make_scratch_dir();
        ASSERT_FALSE(dir.empty());
        EngineProcess engine;
        ASSERT_TRUE(start_engine(engine, ENGINE_SMALL_PATH, dir));
        ASSERT_TRUE(talk(engine, c.lines)) << engine.out;
        const long long resident = settled_resident_kib(engine.pid, c.least_mib * MIB);
        EXPECT_GE(resident, c.least_mib * MIB);
        EXPECT_LE(resident, c.most_mib * MIB);
        send_line(engine, "quit");
        EXPECT_EQ(stop_engine(engine), 0);
    }
}

}  // namespace

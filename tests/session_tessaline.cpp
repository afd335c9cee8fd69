// The tessaline program's command line, as testers and packagers use it: the bench contract (the
// same node count as engine-bench, in every copy run at once, no input read, no file written),
// --version, --help, rejected arguments, and no argument at all being exactly engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "search/tablebase.h"
#include "support/session_runner.h"

namespace {

// Deep enough for a real search, short enough for a sanitizer build.
const std::string DEPTH = "9";

SessionResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& input = {}) {
    SessionOptions options;
    options.program = program;
    options.args = args;
    options.timeout_seconds = 300;
    return run_session_lines(input, options);
}

std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    return lines;
}

// The number after `label` when `line` is exactly the label and a number; -1 otherwise.
long long labelled_number(const std::string& line, const std::string& label) {
    if (line.rfind(label, 0) != 0 || line.size() == label.size()) return -1;
    for (size_t i = label.size(); i < line.size(); ++i)
        if (line[i] < '0' || line[i] > '9') return -1;
    return std::stoll(line.substr(label.size()));
}

// engine-bench's summary, the last line of its output: "bench: N nodes, R nps, T ms".
struct Summary {
    long long nodes = -1, speed = -1, ms = -1;
};
Summary summary_of(const std::string& out) {
    Summary s;
    const std::vector<std::string> lines = lines_of(out);
    int consumed = 0;
    if (lines.empty() ||
        std::sscanf(lines.back().c_str(), "bench: %lld nodes, %lld nps, %lld ms%n", &s.nodes, &s.speed, &s.ms,
                    &consumed) != 3 ||
        consumed != static_cast<int>(lines.back().size()))
        return Summary{};
    return s;
}

TEST(Tessaline, BenchEndsWithTheTesterLinesAndEngineBenchesNodeCount) {
    // Two copies at once, as a tester runs them.
    const std::vector<std::string> input;
    auto first = std::async(std::launch::async, [&] {
        return run_program(TESSALINE_PATH, {"bench", DEPTH}, input);
    });
    const SessionResult second = run_program(TESSALINE_PATH, {"bench", DEPTH}, input);
    const SessionResult reference = run_program(ENGINE_BENCH_PATH, {DEPTH});
    const SessionResult one = first.get();

    const long long nodes = summary_of(reference.out).nodes;
    ASSERT_GT(nodes, 0) << reference.out;
    for (const SessionResult* r : {&one, &second}) {
        EXPECT_EQ(r->exit_status, 0) << r->err;
        EXPECT_EQ(r->err, "");
        // The last two lines, on lines of their own.
        const std::vector<std::string> lines = lines_of(r->out);
        ASSERT_GE(lines.size(), 2u) << r->out;
        EXPECT_EQ(labelled_number(lines[lines.size() - 2], "Nodes searched  : "), nodes) << r->out;
        EXPECT_GT(labelled_number(lines.back(), "Nodes/second    : "), 0) << r->out;
        EXPECT_EQ(r->out.back(), '\n');
        // Written in nothing but its output.
        EXPECT_TRUE(r->files.empty());
    }
}

TEST(Tessaline, BenchLeavesItsInputUnread) {
    // Whatever waits on standard input is still there for the next reader when the bench ends.
    const std::string command = std::string("printf 'new\\nquit\\n' | { ") + TESSALINE_PATH +
                                " bench 4 >/dev/null 2>&1; echo status $?; cat; }";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char chunk[256];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    pclose(pipe);
    EXPECT_EQ(out, "status 0\nnew\nquit\n");
}

TEST(Tessaline, EngineBenchSummaryGivesEachNumberItsOwnWord) {
    // Testers read "N nodes" / "nodes N" and "N nps" / "nps N": no number may sit between two words.
    const SessionResult r = run_program(ENGINE_BENCH_PATH, {"3"});
    EXPECT_EQ(r.exit_status, 0);
    const Summary summary = summary_of(r.out);
    ASSERT_GT(summary.ms, 0) << r.out;
    EXPECT_GT(summary.nodes, 0);
    EXPECT_EQ(summary.speed, summary.nodes * 1000 / summary.ms) << r.out;
    // "nodes N" or "nps N" would take the next word's number.
    const std::string line = lines_of(r.out).back();
    for (const std::string word : {"nodes", "nps"}) {
        const size_t after = line.find(word) + word.size();
        EXPECT_EQ(line.find_first_not_of(": ", after), line.find(',', after)) << line;
    }
}

TEST(Tessaline, VersionAndHelp) {
    const SessionResult version = run_program(TESSALINE_PATH, {"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.out, "Tessaline KEL 0.24\n");
    EXPECT_EQ(version.err, "");

    const SessionResult help = run_program(TESSALINE_PATH, {"--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* what : {"chess engine", "console", "xboard", "UCI", "bench [DEPTH]", "--version",
                             "Learn", "tessbook.w", "book.txt", "book.w", "learn.w", "learn.b"})
        EXPECT_NE(help.out.find(what), std::string::npos) << what;
    // Whether this build reads tablebases, in so many words.
    EXPECT_NE(help.out.find(tablebases_built() ? "Syzygy endgame tablebases: read from"
                                               : "Syzygy endgame tablebases: not in this build"),
              std::string::npos)
        << help.out;
    EXPECT_TRUE(help.files.empty());
}

TEST(Tessaline, UnknownArgumentsAreRefusedWithStatus2) {
    const std::vector<std::vector<std::string>> cases = {{"--bogus"},
                                                         {"-h"},
                                                         {"-"},
                                                         {"play"},
                                                         {"bench", "x"},
                                                         {"bench", "1"},
                                                         {"bench", "51"},
                                                         {"bench", "9x"},
                                                         {"bench", "9", "9"},
                                                         {"--version", "x"},
                                                         {"--help", "--version"}};
    for (const std::vector<std::string>& args : cases) {
        const SessionResult r = run_program(TESSALINE_PATH, args, {"quit"});
        EXPECT_EQ(r.exit_status, 2) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        // One line naming what was wrong.
        EXPECT_NE(r.err.find("tessaline: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("'" + args.back() + "'"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
    }
}

TEST(Tessaline, WithoutArgumentsItIsEngine) {
    const std::vector<std::vector<std::string>> conversations = {
        {"help", "quit"},
        {"xboard", "protover 2", "ping 7", "quit"},
        {"uci", "isready", "position startpos moves e2e4", "go depth 5", "quit"},
        {"force", "e2e4", "e7e5", "undo", "quit"},
    };
    for (const std::vector<std::string>& input : conversations) {
        const SessionResult tessaline = run_program(TESSALINE_PATH, {}, input);
        const SessionResult engine = run_program(ENGINE_PATH, {}, input);
        EXPECT_EQ(tessaline.exit_status, 0) << input[0];
        EXPECT_EQ(tessaline.out, engine.out) << input[0];
        EXPECT_EQ(tessaline.err, engine.err) << input[0];
    }
    // The specified programs keep their command line: an option ends them at once, silently.
    for (const char* program : {ENGINE_PATH, ENGINE_SMALL_PATH}) {
        for (const char* option : {"--help", "--version", "-x"}) {
            const SessionResult r = run_program(program, {option}, {"help", "quit"});
            EXPECT_EQ(r.exit_status, 0);
            EXPECT_EQ(r.out + r.err, "") << program << " " << option;
        }
    }
}

}  // namespace

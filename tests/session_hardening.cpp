// The real program against what users and interfaces do to it: a whole game between two engines,
// force-mode input no legal game allows, hundreds of moves past the snapshot history, "new" in
// every state, working-directory files that are unusable or vanish mid-game, an output pipe closed
// by its reader, and "quit" while pondering. Whatever happens, the engine must end cleanly, never
// hang, and leave nothing in its directory but its own files. These sessions also run in the
// sanitizer build, where an overrun ends the program with a report instead of passing unseen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/control_match.h"
#include "support/session_runner.h"

namespace {

namespace fs = std::filesystem;

const std::string BANNER = "Welcome to the chess playing program Tessaline KEL 0.24\n";
const std::vector<std::string> RESULTS = {"1-0", "0-1", "1/2-1/2", "resign"};

void expect_clean_exit(const SessionResult& r) {
    EXPECT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.out << "\nstderr:\n" << r.err;
}

// The names the engine may leave in its working directory: its learn files, the compiled books and
// the temporary names both are written under before they replace the real file.
const std::set<std::string> OWN_FILES = {"learn.w",     "learn.b",     "book.w",     "book.b",
                                         "learn.w.new", "learn.b.new", "book.w.new", "book.b.new"};

// Files in dir that are neither the engine's own nor listed in `given`.
std::vector<std::string> foreign_files(const std::string& dir, const std::set<std::string>& given) {
    std::vector<std::string> foreign;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!OWN_FILES.count(name) && !given.count(name)) foreign.push_back(name);
    }
    return foreign;
}

// Plays one move line from `from` on `to` and returns the reply line of `to`: a "move ..." or a
// result, "" when `to` said nothing in time.
std::string relay(EngineProcess& to, const std::string& move_line, double timeout) {
    send_line(to, move_line.substr(5));
    std::vector<std::string> answers = RESULTS;
    answers.push_back("move ");
    return wait_for_line(to, answers, timeout);
}

TEST(HardeningSession, WholeGameBetweenTwoEngines) {
    // Two engines relay a whole game at the default clock (a fraction of a second a move): one
    // waits for its opponent's moves, the other ponders. Every move one engine plays must be
    // accepted by the other, which answers it, until a result line ends the game.
    const std::string dir = make_scratch_dir();
    ASSERT_FALSE(dir.empty());
    EngineProcess white, black;
    ASSERT_TRUE(start_engine(white, ENGINE_SMALL_PATH, dir));
    ASSERT_TRUE(start_engine(black, ENGINE_SMALL_PATH, dir));
    send_line(white, "easy");
    send_line(black, "hard");
    send_line(white, "go");
    std::string line = wait_for_line(white, {"move "}, 60);
    ASSERT_FALSE(line.empty()) << white.out;

    EngineProcess* mover = &black;
    EngineProcess* other = &white;
    int plies = 1;
    bool ended = false;
    // The engines adjudicate a draw at their move counter's limit (about 400 plies) before the cap.
    while (plies < 500) {
        const std::string reply = relay(*mover, line, 60);
        ASSERT_FALSE(reply.empty()) << "no answer to " << line << " after " << plies << " plies\n"
                                    << mover->out.substr(mover->out.size() > 3000 ? mover->out.size() - 3000
                                                                                  : 0);
        if (reply.rfind("move ", 0) != 0) {
            ended = true;
            break;
        }
        // A move that ends the game is followed by its result line.
        const std::string after = wait_for_line(*mover, {"Static eval is", "1-0", "0-1", "1/2-1/2"}, 30);
        ASSERT_FALSE(after.empty()) << mover->out;
        line = reply;
        ++plies;
        if (after.rfind("Static eval is", 0) != 0) {
            ended = true;
            break;
        }
        std::swap(mover, other);
    }
    EXPECT_TRUE(ended) << "no result after " << plies << " plies";
    EXPECT_GE(plies, 10) << "a game this short proves little";
    RecordProperty("plies", plies);
    EXPECT_GE(plies, 2);
    EXPECT_EQ(stop_engine(white), 0);
    EXPECT_EQ(stop_engine(black), 0);
    EXPECT_TRUE(foreign_files(dir, {}).empty());
    fs::remove_all(dir);
}

TEST(HardeningSession, ForceModeInputNoGameAllows) {
    // Force mode applies moves without a legality check. A second white castle (the king and rook
    // have left home) must not be made: it would move piece-list entries that are not there.
    const std::vector<std::string> opening = {"force", "e2e4", "e7e5", "g1f3", "g8f6", "f1c4", "f8c5"};
    struct Case {
        const char* name;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"castle twice", {"e1g1", "e8g8", "O-O", "go"}},
        {"castle twice by king squares", {"e1g1", "e8g8", "e1g1", "go"}},
        {"queen side without the queen-side pieces moved", {"O-O-O", "go"}},
        {"black castles twice", {"e1g1", "e8g8", "a2a3", "e8g8", "go"}},
        {"captures of kings and empty squares", {"c4f7", "f6e4", "f7e8", "a3a4", "h1h8", "go"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = opening;
        lines.insert(lines.end(), c.extra.begin(), c.extra.end());
        lines.push_back("quit");
        const SessionResult r = run_session_lines(lines);
        expect_clean_exit(r);
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << c.name << "\n" << r.err;
    }
}

// Force-mode lines: knights out and back, `rounds` times (four moves, four snapshots a round).
std::vector<std::string> knight_shuffle(int rounds) {
    std::vector<std::string> lines = {"force"};
    for (int i = 0; i < rounds; ++i)
        for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) lines.push_back(move);
    return lines;
}

TEST(HardeningSession, BeyondFiveHundredSnapshots) {
    // 600 stored snapshots: the history has dropped the oldest hundred, and the engine still
    // plays, counts repetitions and takes moves back from what is left.
    {
        std::vector<std::string> lines = knight_shuffle(150);
        for (const char* line : {"go", "undo", "undo", "undo", "help", "quit"}) lines.push_back(line);
        SessionOptions options;
        options.timeout_seconds = 60;
        const SessionResult r = run_session_lines(lines, options);
        expect_clean_exit(r);
        EXPECT_EQ(count_occurrences(r.out, "\nmove "), 1) << r.out.substr(0, 2000);
        EXPECT_EQ(count_occurrences(r.out, "couldn't undo"), 0);
        EXPECT_NE(r.out.find("For kingside castling"), std::string::npos);  // still reading input
    }
    // 1000 moves in force mode put the move counter past the game's draw limit: the engine's
    // first move is answered by the draw, and the next game starts.
    {
        std::vector<std::string> lines = knight_shuffle(250);
        for (const char* line : {"go", "easy", "go", "quit"}) lines.push_back(line);
        SessionOptions options;
        options.timeout_seconds = 60;
        const SessionResult r = run_session_lines(lines, options);
        expect_clean_exit(r);
        EXPECT_NE(r.out.find("1/2-1/2 {Draw by 50 moves rule}\n" + BANNER), std::string::npos)
            << r.out.substr(0, 2000);
    }
}

TEST(HardeningSession, NewInEveryState) {
    // "new" before the game, in force mode, while waiting for a move, in the take-back state and
    // while thinking: each one starts a game, and the last game is still played.
    const std::vector<SessionStep> steps = {
        {"", "new"},
        {"", "force"},
        {"", "e2e4"},
        {"", "new"},
        {"", "easy"},
        {"", "e2e4"},
        {"*not* pondering..\n", "new"},
        {"", "e2e4"},
        {"*not* pondering..\n", "undo"},
        {"", "new"},  // in the take-back state
        {"", "level 0 5 0"},
        {"", "go"},
        {"\n11 ", "new"},  // while thinking on a five-minute clock
        {BANNER, "level 40 0 0"},
        {"", "new"},
        {"", "new"},
        {"", "e2e4"},
        {"move ", "quit"},
    };
    SessionOptions options;
    options.timeout_seconds = 90;
    const SessionResult r = run_session(steps, options);
    expect_clean_exit(r);
    EXPECT_EQ(count_occurrences(r.out, BANNER), 8) << r.out;
    EXPECT_EQ(count_occurrences(r.out, "Got new or result command.. game over..\n"), 1) << r.out;
}

// A running engine with its standard error kept in a file, for the tests that watch its messages.
struct Watched {
    EngineProcess engine;
    std::string err_path;
};

bool start_watched(Watched& w, const std::string& dir) {
    w.err_path = dir + ".err";
    int in_pipe[2], out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return false;
    signal(SIGPIPE, SIG_IGN);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        const int err_fd = open(w.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err_fd >= 0) dup2(err_fd, 2);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(ENGINE_SMALL_PATH, ENGINE_SMALL_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    w.engine.pid = pid;
    w.engine.to_engine = in_pipe[1];
    w.engine.from_engine = out_pipe[0];
    fcntl(w.engine.from_engine, F_SETFL, O_NONBLOCK);
    return true;
}

std::string read_whole(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    std::fclose(f);
    return text;
}

// Plays opening moves for the opponent (the engine is black) and returns the engine's replies
// seen; stops at the first move the engine does not answer.
int play_moves(EngineProcess& e, const std::vector<std::string>& moves) {
    int answered = 0;
    for (const std::string& move : moves) {
        send_line(e, move);
        // The line after the move's learn-file save: the files are left alone from here on.
        if (wait_for_line(e, {"*not* pondering.."}, 30).empty()) break;
        ++answered;
    }
    return answered;
}

TEST(HardeningSession, WorkingDirectoryFilesUnusableOrVanishing) {
    // Directories where the engine's files should be: nothing can be read from or written to them,
    // even by root. The engine reports the learn file both ways and plays on.
    {
        const std::string dir = make_scratch_dir();
        for (const char* name : {"learn.b", "learn.b.new", "tessbook.b", "book.txt", "book.w.new"})
            fs::create_directory(dir + "/" + name);
        Watched w;
        ASSERT_TRUE(start_watched(w, dir));
        send_line(w.engine, "easy");
        EXPECT_EQ(play_moves(w.engine, {"e2e4", "d2d4", "g1f3"}), 3) << w.engine.out;
        EXPECT_EQ(stop_engine(w.engine), 0);
        const std::string err = read_whole(w.err_path);
        EXPECT_NE(err.find("Couldn't read learn file\n"), std::string::npos) << err;
        EXPECT_NE(err.find("Couldn't write learn file\n"), std::string::npos) << err;
        EXPECT_TRUE(foreign_files(dir, {"tessbook.b", "book.txt"}).empty());
        fs::remove_all(dir);
        fs::remove(w.err_path);
    }
    // Files that vanish or turn into directories between moves: the learn file the engine just
    // wrote, the book it was answering from, the compiled book.
    {
        const std::string dir = make_scratch_dir();
        {
            FILE* source = std::fopen((dir + "/book.txt").c_str(), "w");
            ASSERT_NE(source, nullptr);
            std::fputs("e2e4 e7e5\ng1f3 b8c6\n", source);
            std::fclose(source);
        }
        Watched w;
        ASSERT_TRUE(start_watched(w, dir));
        send_line(w.engine, "easy");
        ASSERT_EQ(play_moves(w.engine, {"e2e4"}), 1) << w.engine.out;
        EXPECT_TRUE(fs::exists(dir + "/learn.b"));
        fs::remove(dir + "/learn.b");
        fs::remove(dir + "/book.txt");
        fs::remove(dir + "/book.w");
        EXPECT_EQ(play_moves(w.engine, {"d2d4"}), 1) << w.engine.out;
        fs::remove(dir + "/learn.b");
        fs::create_directory(dir + "/learn.b");
        EXPECT_EQ(play_moves(w.engine, {"g1f3", "b1c3"}), 2) << w.engine.out;
        fs::remove(dir + "/learn.b");
        send_line(w.engine, "new");
        EXPECT_EQ(play_moves(w.engine, {"e2e4", "d2d4"}), 2) << w.engine.out;
        EXPECT_EQ(stop_engine(w.engine), 0);
        EXPECT_NE(read_whole(w.err_path).find("Couldn't write learn file\n"), std::string::npos);
        EXPECT_TRUE(fs::exists(dir + "/learn.b"));  // written again once writing works again
        EXPECT_TRUE(foreign_files(dir, {}).empty());
        fs::remove_all(dir);
        fs::remove(w.err_path);
    }
}

TEST(HardeningSession, SlowLearnFileBeforeTheFirstIteration) {
    // The learn file is read at the start of every search in the opening. When that read is slow
    // (here a pipe in its place that answers only after 300 ms) on a clock of nothing, the time
    // limit stops the search before its first iteration has a move: the engine must still play a
    // legal move, not announce a stalemate.
    const std::string dir = make_scratch_dir();
    ASSERT_FALSE(dir.empty());
    const std::string fifo = dir + "/learn.b";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EngineProcess e;
    ASSERT_TRUE(start_engine(e, ENGINE_SMALL_PATH, dir));
    send_line(e, "easy");
    send_line(e, "e2e4");
    const int writer = open(fifo.c_str(), O_WRONLY);  // waits for the engine's search to open it
    ASSERT_GE(writer, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(writer);
    const std::string answer = wait_for_line(e, {"move ", "1/2-1/2", "resign"}, 30);
    EXPECT_EQ(answer.rfind("move ", 0), 0u) << e.out;
    EXPECT_EQ(stop_engine(e), 0);
    fs::remove_all(dir);
}

// Starts the engine with the default action of SIGPIPE (as a shell starts it), sends `lines`,
// closes the read end of its output at once and returns how it ended: the wait status, or -1 if it
// was still running after the timeout.
int run_with_output_closed(const std::vector<std::string>& lines, bool ignore_sigpipe, double timeout) {
    const std::string dir = make_scratch_dir();
    int in_pipe[2], out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return -2;
    signal(SIGPIPE, SIG_IGN);  // for our own writes to an engine that may be gone
    const pid_t pid = fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) dup2(null_fd, 2);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(ENGINE_SMALL_PATH, ENGINE_SMALL_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(out_pipe[0]);  // the reader goes away before the engine says anything
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (write(in_pipe[1], text.data(), text.size()) < 0) {
        // The engine may already be gone; how it ended is what is checked.
    }
    close(in_pipe[1]);
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeout) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            fs::remove_all(dir);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fs::remove_all(dir);
    return status;
}

TEST(HardeningSession, OutputClosedByItsReader) {
    const std::vector<std::string> game = {"easy", "e2e4", "d2d4", "g1f3"};
    // With SIGPIPE's default action the first line the engine prints ends it, without a report.
    const int by_default = run_with_output_closed(game, false, 30);
    ASSERT_NE(by_default, -1) << "still running";
    EXPECT_TRUE(WIFSIGNALED(by_default) && WTERMSIG(by_default) == SIGPIPE) << by_default;
    // An interface that started it with SIGPIPE ignored: every write fails, and the engine still
    // reads its input to the end and stops there.
    const int ignored = run_with_output_closed(game, true, 30);
    ASSERT_NE(ignored, -1) << "still running";
    EXPECT_TRUE(WIFEXITED(ignored) && WEXITSTATUS(ignored) == 0) << ignored;
}

TEST(HardeningSession, QuitWhilePondering) {
    SessionOptions options;
    options.timeout_seconds = 60;
    const SessionResult r =
        run_session({{"", "hard"}, {"", "level 40 5 0"}, {"", "e2e4"}, {"ondering..\n", "quit"}}, options);
    if (r.out.find("*not* pondering..\n") != std::string::npos &&
        r.out.find("\npondering..\n") == std::string::npos)
        GTEST_SKIP() << "the engine did not ponder on this move";
    expect_clean_exit(r);
    EXPECT_EQ(count_occurrences(r.out, "\nmove "), 1) << r.out;
}

}  // namespace

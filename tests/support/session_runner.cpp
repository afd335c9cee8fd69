#include "support/session_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/engine_launch.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Appends what is available on fd to text; returns false at end of file.
bool drain(int fd, std::string& text) {
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) text.append(chunk, static_cast<size_t>(n));
    // EAGAIN means nothing is there to read yet and EINTR a signal, so both keep the stream open;
    // zero bytes or another error ends it.
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

// With TESSALINE_TRANSCRIPTS naming a folder, every session is written there as a transcript for
// the independent referee (tests/referee): the lines sent ("> ") and printed ("< ") in the order
// they crossed, a line sent placed after everything printed before it was written. A line the
// program had begun to print counts as printed before: a program may write a line in pieces (the
// Windows build writes a character at a time), and a wait may be met by the first piece.
struct SentLine {
    // Length of the captured output when the line's step began.
    size_t output_so_far;
    std::string text;
};

void write_transcript(const std::vector<SentLine>& sent, const std::string& out) {
    const char* folder = std::getenv("TESSALINE_TRANSCRIPTS");
    if (folder == nullptr || *folder == '\0') return;
    static int serial = 0;
    const std::string name =
        std::string(folder) + "/" + std::to_string(getpid()) + "-" + std::to_string(++serial) + ".txt";
    std::ofstream file(name);
    size_t printed = 0;  // output written to the file so far
    auto print_until = [&](size_t end) {
        while (printed < end) {
            const size_t newline = out.find('\n', printed);
            if (newline == std::string::npos) break;
            file << "< " << out.substr(printed, newline - printed) << "\n";
            printed = newline + 1;
        }
    };
    for (const SentLine& line : sent) {
        print_until(line.output_so_far);
        file << "> " << line.text << "\n";
    }
    print_until(out.size());
}

}  // namespace

// The needle must not be empty, or the search would never advance. "aa" is counted once in "aaa".
int count_occurrences(const std::string& text, const std::string& needle) {
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

SessionResult run_session(const std::vector<SessionStep>& steps, const SessionOptions& options) {
    SessionResult result;
    signal(SIGPIPE, SIG_IGN);

    char dir_template[] = "/tmp/tessaline-session-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr) return result;
    for (const auto& [name, contents] : options.files)
        std::ofstream(std::string(dir) + "/" + name) << contents;

    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return result;

    const std::vector<std::string> command = engine_command(options.program, options.args);
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        if (chdir(dir) != 0) _exit(127);
        for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
    fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);

    // The input still to send, step by step.
    size_t step = 0;
    std::string sending;  // bytes of the current step not yet written
    bool step_started = false;
    size_t search_from = 0;  // where the next wait looks for its text
    int input_fd = in_pipe[1];
    bool out_open = true, err_open = true;
    const auto start = std::chrono::steady_clock::now();
    std::vector<SentLine> sent;

    while (out_open || err_open) {
        // Advance the input: start a step once its wait is satisfied, write what the pipe takes.
        while (input_fd >= 0) {
            if (!step_started) {
                if (step == steps.size()) {
                    close(input_fd);
                    input_fd = -1;
                    break;
                }
                const SessionStep& s = steps[step];
                if (!s.wait_for.empty()) {
                    const size_t at = result.out.find(s.wait_for, search_from);
                    if (at == std::string::npos) break;
                    search_from = at + s.wait_for.size();
                }
                sending = s.raw ? s.line : s.line + "\n";
                step_started = true;
                result.step_seconds.push_back(seconds_since(start));
                // Each line of the step, as the program will read it.
                for (size_t from = 0; from < sending.size();) {
                    const size_t newline = sending.find('\n', from);
                    const size_t end = newline == std::string::npos ? sending.size() : newline;
                    sent.push_back({result.out.size(), sending.substr(from, end - from)});
                    from = end + 1;
                }
            }
            if (!sending.empty()) {
                const ssize_t n = write(input_fd, sending.data(), sending.size());
                if (n < 0 && errno == EAGAIN) break;
                if (n < 0) {  // the program closed its input: nothing more can be sent
                    close(input_fd);
                    input_fd = -1;
                    break;
                }
                sending.erase(0, static_cast<size_t>(n));
                if (!sending.empty()) break;
            }
            step_started = false;
            ++step;
        }

        const double left = options.timeout_seconds - seconds_since(start);
        if (left <= 0) {
            result.timed_out = true;
            break;
        }
        pollfd fds[3];
        int n = 0;
        if (out_open) fds[n++] = {out_pipe[0], POLLIN, 0};
        if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
        const bool want_write = input_fd >= 0 && step_started && !sending.empty();
        if (want_write) fds[n++] = {input_fd, POLLOUT, 0};
        const int wait_ms = static_cast<int>(left * 1000) + 1;
        if (poll(fds, n, wait_ms < 50 ? wait_ms : 50) < 0 && errno != EINTR) break;
        if (out_open) out_open = drain(out_pipe[0], result.out);
        if (err_open) err_open = drain(err_pipe[0], result.err);
    }

    write_transcript(sent, result.out);
    if (result.timed_out) kill(pid, SIGKILL);
    if (input_fd >= 0) close(input_fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!result.timed_out && WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    close(out_pipe[0]);
    close(err_pipe[0]);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        result.files[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove_all(dir, ignored);
    return result;
}

SessionResult run_session_lines(const std::vector<std::string>& lines, const SessionOptions& options) {
    std::vector<SessionStep> steps;
    // The empty wait text lets each step start as soon as the previous one is written.
    for (const auto& line : lines) steps.push_back({"", line});
    return run_session(steps, options);
}

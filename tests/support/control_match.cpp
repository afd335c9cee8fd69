/*
 * Runs an engine as a child process joined by two pipes and talks to it line by line. start_engine
 * fills an EngineProcess, send_line writes to its input, wait_for_line gathers output in its
 * buffer and hands out matching lines, and stop_engine closes the pipes and collects the exit
 * status. The buffer and its scan position carry over between waits, so a line passed over by one
 * wait is not seen by a later one.
 */
#include "support/control_match.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/engine_launch.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A line shorter than the prefix does not match, an empty prefix matches every line, and an empty
// list matches none.
bool starts_with_any(const std::string& line, const std::vector<std::string>& prefixes) {
    for (const std::string& p : prefixes)
        if (line.compare(0, p.size(), p) == 0) return true;
    return false;
}

}  // namespace

std::string make_scratch_dir() {
    char dir_template[] = "/tmp/tessaline-match-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    return dir ? dir : "";
}

bool start_engine(EngineProcess& engine, const std::string& program, const std::string& dir) {
    // Writing to an engine that has already ended would otherwise kill the test process; with the
    // signal ignored, write fails and send_line just returns.
    signal(SIGPIPE, SIG_IGN);
    // Close-on-exec, so that a second engine does not inherit the first one's input pipe and
    // keep it open after we close it.
    int in_pipe[2], out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0) return false;
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return false;
    const std::vector<std::string> command = engine_command(program);
    std::vector<char*> argv;
    // The pointers refer to the strings in command, which must stay unchanged until execv.
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // dup2 clears close-on-exec on the copies, so descriptors 0 and 1 survive execv while the
        // originals do not.
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) dup2(null_fd, 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
        // The directory changes before execv, so a relative program path is resolved against dir.
        // A failure here or in execv comes after start_engine has reported success; it shows up as
        // end of output and as exit status 127 from stop_engine.
        if (chdir(dir.c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent drops the child's ends; if it kept out_pipe[1] open, read would never report end
    // of output.
    close(in_pipe[0]);
    close(out_pipe[1]);
    engine.pid = pid;
    engine.to_engine = in_pipe[1];
    engine.from_engine = out_pipe[0];
    fcntl(engine.from_engine, F_SETFL, O_NONBLOCK);
    return true;
}

void send_line(EngineProcess& engine, const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from done; an interrupted call is
    // retried, and any other failure drops the rest silently.
    while (done < text.size()) {
        const ssize_t n = write(engine.to_engine, text.data() + done, text.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        done += static_cast<size_t>(n);
    }
}

std::string wait_for_line(EngineProcess& engine, const std::vector<std::string>& prefixes,
                          double timeout_seconds) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Whole lines already read.
        for (size_t end = engine.out.find('\n', engine.scanned); end != std::string::npos;
             end = engine.out.find('\n', engine.scanned)) {
            const std::string line = engine.out.substr(engine.scanned, end - engine.scanned);
            engine.scanned = end + 1;
            if (starts_with_any(line, prefixes)) return line;
        }
        const double left = timeout_seconds - seconds_since(start);
        // Tested after the buffered lines, so even a zero time-out finds a line that has already
        // been read.
        if (left <= 0) return "";
        pollfd p{engine.from_engine, POLLIN, 0};
        // The added millisecond rounds up: with 0.0004 s left the wait is 1 ms instead of 0, which
        // would spin until the deadline.
        const int ready = poll(&p, 1, static_cast<int>(left * 1000) + 1);
        if (ready < 0 && errno == EINTR) continue;
        // A poll that timed out goes round again, and the deadline test above ends the wait.
        if (ready <= 0) continue;
        char chunk[4096];
        const ssize_t n = read(engine.from_engine, chunk, sizeof chunk);
        if (n > 0)
            engine.out.append(chunk, static_cast<size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return "";
    }
}

int stop_engine(EngineProcess& engine) {
    if (engine.pid < 0) return -1;
    close(engine.to_engine);
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    pid_t done = 0;
    // Closing its input gave the engine end of file; it now has five seconds to finish, checked
    // every 10 ms without blocking.
    while ((done = waitpid(engine.pid, &status, WNOHANG)) == 0 && seconds_since(start) < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        kill(engine.pid, SIGKILL);
        waitpid(engine.pid, &status, 0);
        // Marks the forced kill, so the result is -1 whatever waitpid reported.
        status = -1;
    }
    close(engine.from_engine);
    // A later stop_engine on the same object returns -1 at once and closes nothing twice.
    engine.pid = -1;
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

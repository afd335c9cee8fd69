// Fuzz target over the engine's input path. One fuzz input is the whole standard input of one run
// of the real driver: it goes through a pipe onto descriptor 0 and is read by the same code as in
// play (pre-game commands, force mode, moves and commands while waiting, lines polled during a
// search and while pondering, and the protocol conversations a first line can start, UCI's among
// them), until "quit", "exit" or the end of input ends the run.
//
// The driver ends the process with exit(); this program is linked with -Wl,--wrap=exit so that an
// exit during a run returns here instead (a non-local jump: the driver keeps no destructors on its
// stack, and the next run starts from scratch anyway). A game end inside the engine (result lines,
// "new") stays the engine's own restart and is not seen here.
//
// Every run starts from the state of a freshly started program in an empty working directory
// (fresh_start.h): what one input sets (a time control, "easy", a learn file) does not reach the
// next, so an input the fuzzer saves reproduces when it is run alone.
#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "control/control.h"
#include "driver/driver.h"
#include "fresh_start.h"
#include "position/keys.h"

namespace {

// A pipe takes this much without a reader; longer inputs are cut (libFuzzer runs with a smaller
// -max_len anyway).
constexpr size_t PIPE_CAPACITY = 65536;
// Searches stop at this iteration so that a run costs milliseconds, whatever clock the input sets.
constexpr int FUZZ_ITERATION_LIMIT = 4;

std::jmp_buf run_end;
volatile bool in_run;
volatile int exit_status;

}  // namespace

extern "C" [[noreturn]] void __real_exit(int status);

extern "C" [[noreturn]] void __wrap_exit(int status) {
    if (!in_run) __real_exit(status);
    in_run = false;
    exit_status = status;
    std::longjmp(run_end, 1);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The engine writes its learn and compiled book files into the working directory.
    char dir[] = "/tmp/tessaline-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
    // What the engine says is not checked here; only that it survives. Standard error stays for
    // the fuzzer's and the sanitizers' reports.
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0 || dup2(null_fd, 1) < 0) std::abort();
    close(null_fd);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    fill_zobrist();
    remember_fresh_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > PIPE_CAPACITY) size = PIPE_CAPACITY;
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    if (size > 0 && write(fds[1], data, size) != static_cast<ssize_t>(size)) std::abort();
    close(fds[1]);
    // Descriptor 0 is closed after every run, so the new pipe's read end may already be it.
    if (fds[0] != 0) {
        if (dup2(fds[0], 0) < 0) std::abort();
        close(fds[0]);
    }

    return_to_fresh_start();
    iteration_limit = FUZZ_ITERATION_LIMIT;
    if (setjmp(run_end) == 0) {
        in_run = true;
        exit_status = play_games();  // returns only when the move counter runs out
        in_run = false;
    }
    // Every way out of the engine is a clean status 0.
    if (exit_status != 0) std::abort();
    close(0);
    return 0;
}

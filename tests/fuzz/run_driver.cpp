#include "run_driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "control/control.h"
#include "driver/driver.h"
#include "fresh_start.h"
#include "game/game.h"
#include "position/keys.h"

namespace {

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

void prepare_driver_runs() {
    char dir[] = "/tmp/tessaline-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0 || dup2(null_fd, 1) < 0) std::abort();
    close(null_fd);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    fill_zobrist();
    remember_fresh_start();
}

void run_driver_on(const uint8_t* data, size_t size) {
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

    fuzz_record().iteration_limit = FUZZ_ITERATION_LIMIT;
    if (setjmp(run_end) == 0) {
        in_run = true;
        exit_status = play_games(fuzz_record());  // returns only when the move counter runs out
        in_run = false;
    }
    // Every way out of the engine is a clean status 0.
    if (exit_status != 0) std::abort();
    close(0);
}

// Fuzz target over FEN set-up and the second version of the xboard protocol. One input is used
// twice: its first line is set up as a FEN and its following words are played as moves ("undo"
// takes one back), in-process through the shared game state; then the whole input follows
// "xboard" and "protover 2" as the standard input of one run of the real driver, until "quit" or
// the end of input ends it.
//
// As in input_fuzz.cpp, the driver's exit() is wrapped (-Wl,--wrap=exit) to return here.
#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/control.h"
#include "driver/driver.h"
#include "driver/game_state.h"
#include "position/keys.h"
#include "search/state.h"

namespace {

constexpr size_t PIPE_CAPACITY = 65536;
constexpr int FUZZ_ITERATION_LIMIT = 4;  // a run costs milliseconds, whatever limits it sets
constexpr int MAX_WORDS = 64;            // moves tried after the FEN
constexpr char HANDSHAKE[] = "xboard\nprotover 2\n";

std::jmp_buf run_end;
volatile bool in_run;
volatile int exit_status;

// The first line as a FEN, then the words after it as moves.
void set_up_and_play(const uint8_t* data, size_t size) {
    static char text[PIPE_CAPACITY + 1];
    std::memcpy(text, data, size);
    text[size] = '\0';
    char* end_of_line = std::strchr(text, '\n');
    char* rest = end_of_line == nullptr ? text + size : end_of_line + 1;
    if (end_of_line != nullptr) *end_of_line = '\0';
    set_initial_position(size > 0 && (data[0] & 1) ? BLACK : WHITE);
    if (set_up_position(text) != nullptr) return;
    int words = 0;
    for (char* word = std::strtok(rest, " \n\t"); word != nullptr && words < MAX_WORDS;
         word = std::strtok(nullptr, " \n\t"), ++words) {
        if (std::strcmp(word, "undo") == 0)
            take_back_move();
        else
            play_move(word);
        (void)count_legal_moves();
        (void)game_result();
    }
}

}  // namespace

extern "C" [[noreturn]] void __real_exit(int status);

extern "C" [[noreturn]] void __wrap_exit(int status) {
    if (!in_run) __real_exit(status);
    in_run = false;
    exit_status = status;
    std::longjmp(run_end, 1);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/tessaline-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0 || dup2(null_fd, 1) < 0) std::abort();
    close(null_fd);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    fill_zobrist();
    start_new_game(WHITE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t room = PIPE_CAPACITY - (sizeof HANDSHAKE - 1);
    if (size > room) size = room;
    set_up_and_play(data, size);

    int fds[2];
    if (pipe(fds) != 0) std::abort();
    if (write(fds[1], HANDSHAKE, sizeof HANDSHAKE - 1) != static_cast<ssize_t>(sizeof HANDSHAKE - 1))
        std::abort();
    if (size > 0 && write(fds[1], data, size) != static_cast<ssize_t>(size)) std::abort();
    close(fds[1]);
    if (fds[0] != 0) {
        if (dup2(fds[0], 0) < 0) std::abort();
        close(fds[0]);
    }

    reset_input_reader();
    iteration_limit = FUZZ_ITERATION_LIMIT;
    std::memset(null_move_active, 0, sizeof null_move_active);
    if (setjmp(run_end) == 0) {
        in_run = true;
        exit_status = play_games();
        in_run = false;
    }
    if (exit_status != 0) std::abort();
    close(0);
    return 0;
}

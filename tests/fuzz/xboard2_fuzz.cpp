// Fuzz target over FEN set-up and the second version of the xboard protocol. One input is used
// twice: its first line is set up as a FEN and its following words are played as moves ("undo"
// takes one back), in-process through the shared game state; then the whole input follows
// "xboard" and "protover 2" as the standard input of one run of the real driver, until "quit" or
// the end of input ends it. Every input starts from the state of a freshly started program in an
// empty working directory (fresh_start.h).
//
// The driver's exit() ends one run, not the fuzzer (run_driver.h).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fresh_start.h"
#include "game/game.h"
#include "run_driver.h"
#include "search/search_thread.h"

namespace {

constexpr int MAX_WORDS = 64;  // moves tried after the FEN
constexpr char HANDSHAKE[] = "xboard\nprotover 2\n";

// The first line as a FEN, then the words after it as moves.
void set_up_and_play(const uint8_t* data, size_t size) {
    static char text[PIPE_CAPACITY + 1];
    std::memcpy(text, data, size);
    text[size] = '\0';
    char* end_of_line = std::strchr(text, '\n');
    char* rest = end_of_line == nullptr ? text + size : end_of_line + 1;
    if (end_of_line != nullptr) *end_of_line = '\0';
    fuzz_record().set_initial_position(size > 0 && (data[0] & 1) ? BLACK : WHITE);
    if (fuzz_record().set_up_position(text) != nullptr) return;
    int words = 0;
    for (char* word = std::strtok(rest, " \n\t"); word != nullptr && words < MAX_WORDS;
         word = std::strtok(nullptr, " \n\t"), ++words) {
        if (std::strcmp(word, "undo") == 0)
            fuzz_record().take_back_move();
        else
            fuzz_record().play_move(word);
        (void)fuzz_record().count_legal_moves();
        (void)fuzz_record().game_result();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    prepare_driver_runs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t handshake_length = sizeof HANDSHAKE - 1;
    const size_t room = PIPE_CAPACITY - handshake_length;
    if (size > room) size = room;
    // Every input starts from a freshly started program, so that a saved input reproduces alone.
    return_to_fresh_start();
    fuzz_record().start_new_game(WHITE);
    set_up_and_play(data, size);

    static uint8_t input[PIPE_CAPACITY];
    std::memcpy(input, HANDSHAKE, handshake_length);
    if (size > 0) std::memcpy(input + handshake_length, data, size);
    std::memset(fuzz_record().null_move_active, 0, sizeof fuzz_record().null_move_active);
    run_driver_on(input, handshake_length + size);
    return 0;
}

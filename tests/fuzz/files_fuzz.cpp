// Fuzz target over the readers of the working-directory files: the opening book ("tessbook.w",
// "tessbook.b"), the opening-line list "book.txt" with its compiler, and the learn files. The first
// byte chooses the reader and the colour, the rest is the file's contents. Checks what the engine
// relies on: the board is left alone by a look-up, a book answer is a move on the board or a
// castle, the compiler writes only playing squares, and a learn file that was read saves and reads
// back unchanged. Every input starts from the state of a freshly started program in an empty
// working directory (fresh_start.h).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "book/book.h"
#include "driver/driver.h"
#include "fresh_start.h"
#include "game/game.h"
#include "position/board.h"
#include "position/keys.h"

namespace {

bool playing_square(int sq) { return sq >= 21 && sq <= 98 && sq % 10 >= 1 && sq % 10 <= 8; }

void write_file(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

std::string read_file(const char* name) {
    std::string text;
    FILE* f = std::fopen(name, "rb");
    if (f == nullptr) return text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    std::fclose(f);
    return text;
}

void check(bool condition) {
    if (!condition) std::abort();
}

void probe_book(const uint8_t* data, size_t size, unsigned seed) {
    write_file(fuzz_record().engine_colour ? "tessbook.b" : "tessbook.w", data, size);
    int before[BOARD_CELLS];
    std::copy(fuzz_record().board, fuzz_record().board + BOARD_CELLS, before);
    fuzz_record().book_countdown = 2;
    if (fuzz_record().book_probe_seeded(fuzz_record(), seed, fuzz_record().move_number,
                                        fuzz_record().best_from, fuzz_record().best_to) == 1) {
        const bool squares = playing_square(fuzz_record().best_from) && playing_square(fuzz_record().best_to);
        const bool castle = fuzz_record().best_from == fuzz_record().best_to &&
                            fuzz_record().best_from >= 128 && fuzz_record().best_from <= 132;
        check(squares || castle);
        check(fuzz_record().book_countdown == 2);
    } else {
        check(fuzz_record().book_countdown == 1);
    }
    check(std::equal(fuzz_record().board, fuzz_record().board + BOARD_CELLS, before));
}

void compile(const uint8_t* data, size_t size) {
    std::remove("book.w");
    std::remove("book.b");
    write_file("book.txt", data, size);
    int before[BOARD_CELLS];
    std::copy(fuzz_record().board, fuzz_record().board + BOARD_CELLS, before);
    fuzz_record().compile_book(fuzz_record());
    for (int cell = 0; cell < BOARD_CELLS; ++cell)
        if (!playing_square(cell)) check(fuzz_record().board[cell] == before[cell]);
}

void learn_round_trip(const uint8_t* data, size_t size) {
    const char* name = fuzz_record().engine_colour ? "learn.b" : "learn.w";
    write_file(name, data, size);
    fuzz_record().load_learn_table(fuzz_record().engine_colour);
    fuzz_record().save_learn_table(fuzz_record().engine_colour);
    const std::string saved = read_file(name);
    check(std::count(saved.begin(), saved.end(), '\n') == 5 * LEARN_ENTRIES);
    fuzz_record().load_learn_table(fuzz_record().engine_colour);
    fuzz_record().save_learn_table(fuzz_record().engine_colour);
    check(read_file(name) == saved);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/tessaline-files-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
    fill_zobrist();
    remember_fresh_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    return_to_fresh_start();
    const unsigned choice = data[0];
    ++data;
    --size;
    fuzz_record().engine_colour = choice & 1;
    fuzz_record().new_game_setup();
    fuzz_record().rebuild_piece_lists();
    fuzz_record().compute_keys();
    switch ((choice >> 1) % 3) {
        case 0:
            probe_book(data, size, choice);
            break;
        case 1:
            compile(data, size);
            break;
        default:
            learn_round_trip(data, size);
            break;
    }
    return 0;
}

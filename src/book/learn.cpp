#include <cstdint>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "book/text.h"
#include "position/board.h"
#include "position/game.h"
#include "position/keys.h"
#include "search/state.h"

namespace {

// Only results inside the transposition table's score range are ever recorded.
constexpr int LEARN_SCORE_LIMIT = 9000;
// The file is read and written while fewer moves than this have passed since the last book move.
constexpr int OPENING_PHASE_MOVES = 32;
constexpr int LEARN_INDEX_MASK = LEARN_ENTRIES - 1;
static_assert((LEARN_ENTRIES & LEARN_INDEX_MASK) == 0, "the index is the key's low bits");

const char* learn_file_name() { return engine_colour == 1 ? "learn.b" : "learn.w"; }
// The new table is written here first and renamed over the old file once complete, so a crash
// mid-write leaves the previous file whole.
const char* learn_temp_name() { return engine_colour == 1 ? "learn.b.new" : "learn.w.new"; }

// Low 32 bits of the key as a signed number, sign-extended: how files and the table name positions.
int64_t learn_key_of(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }

// Next field of the file; once the file is exhausted every further field reads as 0, so a file cut
// short leaves the rest of the table empty rather than filled with copies of its last line.
int64_t read_field(FILE* file, char* line) {
    if (!read_file_line(file, line)) return 0;
    return read_lenient_number(line);
}

bool fits_int(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

bool learn_read_failure_told = false;

}  // namespace

bool learn_read_failure_once = false;

void load_learn_table() {
    // 1. The file of the engine's colour.
    FILE* file = std::fopen(learn_file_name(), "r");
    if (!file) {
        if (!learn_read_failure_once || !learn_read_failure_told)
            std::fputs("Couldn't read learn file\n", stderr);
        learn_read_failure_told = true;
        return;
    }

    // 2. Five fields per entry, in index order.
    char line[FILE_LINE_CHARS + 1];
    for (int i = 0; i < LEARN_ENTRIES; ++i) {
        const int64_t key = read_field(file, line);
        const int64_t score = read_field(file, line);
        const int64_t from = read_field(file, line);
        const int64_t to = read_field(file, line);
        const int64_t depth = read_field(file, line);
        // A score this engine could not have recorded, or a field that does not fit, marks the
        // record as damaged: it is read as an empty entry instead of feeding the search a score
        // outside the range its arithmetic is built for.
        const bool sound = fits_int(key) && score >= -LEARN_SCORE_LIMIT && score <= LEARN_SCORE_LIMIT &&
                           fits_int(from) && fits_int(to) && fits_int(depth);
        learn_key[i] = sound ? key : 0;
        learn_score[i] = sound ? static_cast<int>(score) : 0;
        learn_from[i] = sound ? static_cast<int>(from) : 0;
        learn_to[i] = sound ? static_cast<int>(to) : 0;
        learn_depth[i] = sound ? static_cast<int>(depth) : 0;
    }

    // 3. Done.
    std::fclose(file);
}

void save_learn_table() {
    // 1. Write the whole table to the temporary file.
    FILE* file = std::fopen(learn_temp_name(), "w");
    if (!file) {
        std::fputs("Couldn't write learn file\n", stderr);
        return;
    }
    for (int i = 0; i < LEARN_ENTRIES; ++i) {
        std::fprintf(file, "%d\n%d\n%d\n%d\n%d\n", static_cast<int32_t>(learn_key[i]), learn_score[i],
                     learn_from[i], learn_to[i], learn_depth[i]);
    }

    // 2. Replace the old file only with a complete new one.
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written || std::rename(learn_temp_name(), learn_file_name()) != 0) {
        std::remove(learn_temp_name());
        std::fputs("Couldn't write learn file\n", stderr);
    }
}

void clear_learn_table() {
    std::memset(learn_key, 0, sizeof learn_key);
    std::memset(learn_score, 0, sizeof learn_score);
    std::memset(learn_depth, 0, sizeof learn_depth);
    std::memset(learn_from, 0, sizeof learn_from);
    std::memset(learn_to, 0, sizeof learn_to);
}

void maybe_save_learn_table() {
    if (move_number - last_book_move_number < OPENING_PHASE_MOVES) save_learn_table();
}

void record_learned_position(int score) {
    if (search_aborted != 0 || iteration_depth <= 3) return;
    if (score < -LEARN_SCORE_LIMIT || score > LEARN_SCORE_LIMIT) return;

    const int64_t key = learn_key_of(hash_key);
    const int i = static_cast<int>(key & LEARN_INDEX_MASK);
    learn_key[i] = key;
    learn_score[i] = score;
    learn_depth[i] = iteration_depth - ply;
    // Without a best move the entry keeps the move it had.
    if (killer1_from[1] != 0) {
        learn_from[i] = killer1_from[1];
        learn_to[i] = killer1_to[1];
    }
}

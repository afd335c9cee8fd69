#include <cstdint>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "book/learn_files_system.h"
#include "book/text.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/position.h"
#include "position/shared_cell.h"
#include "search/search_thread.h"

namespace {

// Only results inside the transposition table's score range are ever recorded.
constexpr int LEARN_SCORE_LIMIT = 9000;
// The file is read and written while fewer moves than this have passed since the last book move.
constexpr int OPENING_PHASE_MOVES = 32;
constexpr int LEARN_INDEX_MASK = LEARN_ENTRIES - 1;
static_assert((LEARN_ENTRIES & LEARN_INDEX_MASK) == 0, "the index is the key's low bits");
// Tries at a free temporary name before the save gives up.
constexpr int TEMP_NAME_TRIES = 100;

}  // namespace

LearnRecord BookReader::table_record(int i) {
    return {learn->learn_key[i], learn->learn_score[i], learn->learn_from[i], learn->learn_to[i],
            learn->learn_depth[i]};
}

void BookReader::set_table_record(int i, const LearnRecord& r) {
    learn->learn_key[i] = r.key;
    learn->learn_score[i] = r.score;
    learn->learn_from[i] = r.from;
    learn->learn_to[i] = r.to;
    learn->learn_depth[i] = r.depth;
}

void BookReader::remember_table_as_file() {
    for (int i = 0; i < LEARN_ENTRIES; ++i) known_file[i] = table_record(i);
}

const char* BookReader::learn_file_name() { return engine_colour == 1 ? "learn.b" : "learn.w"; }

const char* BookReader::learn_temp_prefix() { return engine_colour == 1 ? "learn.b.new" : "learn.w.new"; }

namespace {

// Low 32 bits of the key as a signed number, sign-extended: how files and the table name positions.
int64_t learn_key_of(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }

// Next field of the file; once the file is exhausted every further field reads as 0, so a file cut
// short leaves the rest of the table empty rather than filled with copies of its last line.
int64_t read_field(FILE* file, char* line) {
    if (!read_file_line(file, line)) return 0;
    return read_lenient_number(line);
}

bool fits_int(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
}  // namespace

// Opens the learn file of the engine's colour for reading. The merge takes only a regular file and
// never waits to open one: a pipe in its place has no records to keep, and waiting for a writer
// would stop the game.
FILE* BookReader::open_learn_file(bool regular_only) {
    return open_file_for_reading(learn_file_name(), regular_only);
}

// Reads the learn file of the engine's colour into on_disk; false (on_disk untouched) when it
// cannot be opened.
bool BookReader::read_learn_file(bool regular_only) {
    FILE* file = open_learn_file(regular_only);
    if (!file) return false;
    // Five fields per entry, in index order.
    char line[FILE_LINE_CHARS + 1];
    for (LearnRecord& r : on_disk) {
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
        r = sound ? LearnRecord{key, static_cast<int>(score), static_cast<int>(from), static_cast<int>(to),
                                static_cast<int>(depth)}
                  : LearnRecord{};
    }
    std::fclose(file);
    return true;
}

// Creates a temporary file of this process's own ("learn.w.new.PID"), so that copies saving at
// once never write into one file. Returns it open for writing with its name in `name`, or null.
FILE* BookReader::create_temp_file(char* name, size_t size) {
    for (int attempt = 0; attempt < TEMP_NAME_TRIES; ++attempt) {
        if (attempt == 0)
            std::snprintf(name, size, "%s.%ld", learn_temp_prefix(), process_number());
        else
            std::snprintf(name, size, "%s.%ld.%d", learn_temp_prefix(), process_number(), attempt);
        bool exists = false;
        if (FILE* file = create_new_file(name, exists)) return file;
        // Only a name left by someone else is worth another try.
        if (!exists) return nullptr;
    }
    return nullptr;
}

void BookReader::load_learn_table() {
    if (!learning_on) return;
    // The file of the engine's colour.
    if (!read_learn_file(false)) {
        if (!learn_read_failure_once || !learn_read_failure_told)
            std::fputs("Couldn't read learn file\n", stderr);
        learn_read_failure_told = true;
        return;
    }
    // It replaces the table, which now holds exactly what the file does.
    for (int i = 0; i < LEARN_ENTRIES; ++i) set_table_record(i, on_disk[i]);
    remember_table_as_file();
}

void BookReader::save_learn_table() {
    if (!learning_on) return;
    const FolderLock lock;

    // Merge: a slot this process has not changed since it last read or wrote the file takes
    // what is on disk now (another copy may have learned it); a slot it changed keeps its own
    // entry. With one copy in the folder the file on disk is what it last read or wrote, so the
    // table is written unchanged.
    if (read_learn_file(true))
        for (int i = 0; i < LEARN_ENTRIES; ++i)
            if (table_record(i) == known_file[i]) set_table_record(i, on_disk[i]);

    // Write the whole table to a temporary file of this process's own.
    char temp_name[64];
    FILE* file = create_temp_file(temp_name, sizeof temp_name);
    if (!file) {
        std::fputs("Couldn't write learn file\n", stderr);
        return;
    }
    for (int i = 0; i < LEARN_ENTRIES; ++i) {
        std::fprintf(file, "%d\n%d\n%d\n%d\n%d\n", static_cast<int32_t>(learn->learn_key[i]),
                     learn->learn_score[i], learn->learn_from[i], learn->learn_to[i], learn->learn_depth[i]);
    }

    // Replace the old file only with a complete new one, so a crash mid-write leaves it whole.
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written || !replace_file(temp_name, learn_file_name())) {
        std::remove(temp_name);
        std::fputs("Couldn't write learn file\n", stderr);
        return;
    }
    remember_table_as_file();
}

void BookReader::clear_learn_table() {
    std::memset(learn->learn_key, 0, sizeof learn->learn_key);
    std::memset(learn->learn_score, 0, sizeof learn->learn_score);
    std::memset(learn->learn_depth, 0, sizeof learn->learn_depth);
    std::memset(learn->learn_from, 0, sizeof learn->learn_from);
    std::memset(learn->learn_to, 0, sizeof learn->learn_to);
}

void BookReader::set_learning(bool on) {
    learning_on = on;
    // Off means games that do not depend on anything learned before, in this run or others. The
    // emptied entries are not this process's learning: a later save must not wipe the file with them.
    if (!on) {
        clear_learn_table();
        remember_table_as_file();
    }
}

void BookReader::maybe_save_learn_table() {
    if (move_number - last_book_move_number < OPENING_PHASE_MOVES) save_learn_table();
}

void BookReader::record_learned_position(int score) {
    if (!learning_on || search_aborted != SearchAborted::Running || iteration_depth <= 3) return;
    if (score < -LEARN_SCORE_LIMIT || score > LEARN_SCORE_LIMIT) return;

    const int64_t key = learn_key_of(hash_key);
    const int i = static_cast<int>(key & LEARN_INDEX_MASK);
    // Helper threads probe the table while this thread writes it.
    shared_store(learn->learn_key[i], key);
    shared_store(learn->learn_score[i], score);
    shared_store(learn->learn_depth[i], iteration_depth - ply);
    // Without a best move the entry keeps the move it had.
    if (killer1_from[1] != 0) {
        shared_store(learn->learn_from[i], killer1_from[1]);
        shared_store(learn->learn_to[i], killer1_to[1]);
    }
}

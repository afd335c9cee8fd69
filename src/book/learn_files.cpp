#include <cstdint>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "book/learn_files_system.h"
#include "book/text.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/position.h"

namespace {

// The file is read and written while fewer moves than this have passed since the last book move.
constexpr int OPENING_PHASE_MOVES = 32;
// Tries at a free temporary name before the save gives up.
constexpr int TEMP_NAME_TRIES = 100;

}  // namespace

LearnRecord Book::table_record(int i) {
    return {learn_table->learn_key[i], learn_table->learn_score[i], learn_table->learn_from[i],
            learn_table->learn_to[i], learn_table->learn_depth[i]};
}

void Book::set_table_record(int i, const LearnRecord& r) {
    learn_table->learn_key[i] = r.key;
    learn_table->learn_score[i] = r.score;
    learn_table->learn_from[i] = r.from;
    learn_table->learn_to[i] = r.to;
    learn_table->learn_depth[i] = r.depth;
}

void Book::remember_table_as_file() {
    for (int i = 0; i < LEARN_ENTRIES; ++i) known_file[i] = table_record(i);
}

const char* Book::learn_file_name(int colour) { return colour == 1 ? "learn.b" : "learn.w"; }

const char* Book::learn_temp_prefix(int colour) { return colour == 1 ? "learn.b.new" : "learn.w.new"; }

namespace {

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
FILE* Book::open_learn_file(int colour, bool regular_only) {
    return open_file_for_reading(learn_file_name(colour), regular_only);
}

// Reads the learn file of the engine's colour into on_disk; false (on_disk untouched) when it
// cannot be opened.
bool Book::read_learn_file(int colour, bool regular_only) {
    FILE* file = open_learn_file(colour, regular_only);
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
FILE* Book::create_temp_file(int colour, char* name, size_t size) {
    for (int attempt = 0; attempt < TEMP_NAME_TRIES; ++attempt) {
        if (attempt == 0)
            std::snprintf(name, size, "%s.%ld", learn_temp_prefix(colour), process_number());
        else
            std::snprintf(name, size, "%s.%ld.%d", learn_temp_prefix(colour), process_number(), attempt);
        bool exists = false;
        if (FILE* file = create_new_file(name, exists)) return file;
        // Only a name left by someone else is worth another try.
        if (!exists) return nullptr;
    }
    return nullptr;
}

void Book::load_learn_table(int colour) {
    if (!learning_on) return;
    // The file of the engine's colour.
    if (!read_learn_file(colour, false)) {
        if (!learn_read_failure_once || !learn_read_failure_told)
            std::fputs("Couldn't read learn file\n", stderr);
        learn_read_failure_told = true;
        return;
    }
    // It replaces the table, which now holds exactly what the file does.
    for (int i = 0; i < LEARN_ENTRIES; ++i) set_table_record(i, on_disk[i]);
    remember_table_as_file();
}

void Book::save_learn_table(int colour) {
    if (!learning_on) return;
    const FolderLock lock;

    // Merge: a slot this process has not changed since it last read or wrote the file takes
    // what is on disk now (another copy may have learned it); a slot it changed keeps its own
    // entry. With one copy in the folder the file on disk is what it last read or wrote, so the
    // table is written unchanged.
    if (read_learn_file(colour, true))
        for (int i = 0; i < LEARN_ENTRIES; ++i)
            if (table_record(i) == known_file[i]) set_table_record(i, on_disk[i]);

    // Write the whole table to a temporary file of this process's own.
    char temp_name[64];
    FILE* file = create_temp_file(colour, temp_name, sizeof temp_name);
    if (!file) {
        std::fputs("Couldn't write learn file\n", stderr);
        return;
    }
    for (int i = 0; i < LEARN_ENTRIES; ++i) {
        std::fprintf(file, "%d\n%d\n%d\n%d\n%d\n", static_cast<int32_t>(learn_table->learn_key[i]),
                     learn_table->learn_score[i], learn_table->learn_from[i], learn_table->learn_to[i],
                     learn_table->learn_depth[i]);
    }

    // Replace the old file only with a complete new one, so a crash mid-write leaves it whole.
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written || !replace_file(temp_name, learn_file_name(colour))) {
        std::remove(temp_name);
        std::fputs("Couldn't write learn file\n", stderr);
        return;
    }
    remember_table_as_file();
}

void Book::clear_learn_table() {
    std::memset(learn_table->learn_key, 0, sizeof learn_table->learn_key);
    std::memset(learn_table->learn_score, 0, sizeof learn_table->learn_score);
    std::memset(learn_table->learn_depth, 0, sizeof learn_table->learn_depth);
    std::memset(learn_table->learn_from, 0, sizeof learn_table->learn_from);
    std::memset(learn_table->learn_to, 0, sizeof learn_table->learn_to);
}

void Book::set_learning(bool on) {
    learning_on = on;
    // Off means games that do not depend on anything learned before, in this run or others. The
    // emptied entries are not this process's learning: a later save must not wipe the file with them.
    if (!on) {
        clear_learn_table();
        remember_table_as_file();
    }
}

void Book::maybe_save_learn_table(int colour, int move_number) {
    if (move_number - last_book_move_number < OPENING_PHASE_MOVES) save_learn_table(colour);
}

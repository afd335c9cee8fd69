// Opening books and the learned-position table with its files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "book/polyglot.h"
#include "position/learn_table.h"
#include "position/position.h"

// Candidate list of a book probe: every move appears once per unit of its weight, so a draw is
// proportional. A position whose weights add up to more than this keeps only the first
// BOOK_CANDIDATES units.
constexpr int BOOK_CANDIDATES = 131072;

struct LearnRecord {
    int64_t key;
    int score, from, to, depth;
    bool operator==(const LearnRecord&) const = default;
};

// The opening books in use and the learn files: a record of the game's (one per program), which
// the main search thread reaches through a pointer the game sets; helper threads have none. Its
// routines take the position (or the engine's colour, which names the files) they work for.
struct Book {
    // The learned-position table the learn files fill and save; set by whoever builds the record.
    LearnTable* learn_table = nullptr;

    // Book look-ups left in this game: 2 at every game start; a failed look-up costs one, a missing
    // book file ends book use for the game (0).
    int book_countdown = 0;
    // move_number when a book move was last chosen; 0 at program start, kept across games.
    int last_book_move_number = 0;

    // Looks `position`'s board up in "tessbook.w" (engine white) or "tessbook.b" (engine black) of
    // the working directory. Recomputes its hash_key and pawn_key from the board. On a hit whose total
    // weight is at least 3, writes a randomly chosen move (in proportion to the weights) to
    // from/to, sets last_book_move_number to the game's move_number and returns 1. Otherwise returns
    // 0 and takes one try off book_countdown (a missing file sets it to 0). The caller must still
    // check that the move is in its root list: the file is outside input.
    int book_probe(Position& position, int move_number, int& from, int& to);

    // book_probe with the random generator seeded by `seed` instead of the time of day.
    int book_probe_seeded(Position& position, unsigned seed, int move_number, int& from, int& to);

    // The book's random generator: seeds it / draws the next value in 0..32767.
    void book_random_seed(unsigned seed);
    int book_random();

    // If the compiled book of `position`'s engine_colour ("book.w" / "book.b") is missing and
    // "book.txt" exists, compiles the opening lines of "book.txt" into it. Plays the lines on the
    // position's board with apply_game_move and new_game_setup ("!" lines); the board is left as the
    // last line left it and the keys as last computed. Silent on every failure.
    void compile_book(Position& position);
    // One line of "book.txt" (with its line end, if it had one) for compile_book: writes the key of the
    // position in which the engine's colour moves and the engine's move to `out`, and plays both moves
    // of the line on the board. Words that are not moves are written but not played.
    void compile_book_line(Position& position, const char* line, FILE* out);

    // Learning on (the default): the learn files are read and written and the main thread's root
    // searches are recorded. Off, nothing is read, written or recorded.
    bool learning_on = true;
    // Sets learning_on; switching it off also empties the table, so what was learned before is not used.
    void set_learning(bool on);

    // Loads "learn.w" / "learn.b" (by the engine's colour) into the learned-position table. A missing
    // file prints "Couldn't read learn file\n" on stderr and leaves the table as it was.
    void load_learn_table(int colour);
    // Set by a protocol whose clients log every line of standard error as a warning: a missing learn
    // file is then reported on the first failed read of the process only.
    bool learn_read_failure_once = false;
    // Empties the learned-position table in memory (the files are left alone).
    void clear_learn_table();
    // Writes the table to "learn.w" / "learn.b" (by the engine's colour) through a temporary file of this
    // process's own, replacing the file only once the new one is complete. Other copies of the engine
    // may share the folder: under a lock on the folder, every entry this process has not changed since
    // it last read or wrote the file takes what the file holds now, in the table too. On failure prints
    // "Couldn't write learn file\n" on stderr.
    void save_learn_table(int colour);
    // save_learn_table while the game's move_number - last_book_move_number < 32 (the opening
    // phase).
    void maybe_save_learn_table(int colour, int move_number);

    // ---- The Polyglot book in use (polyglot.cpp) ----
    // The position on `position`'s board (in either orientation) with the game's side to move,
    // castling rights and en-passant square.
    PolyglotPosition polyglot_position_now(const Position& position);
    // The entry's move as the engine's root list writes it, for a board turned so that the engine is
    // the side to move in p: squares of the board, a castle as its code (from = to). False for a move
    // the engine never plays (an under-promotion, a pawn reaching the last rank without promoting).
    bool polyglot_engine_move(const Position& position, uint16_t move, const PolyglotPosition& p, int& from,
                              int& to);

    // BookBestMove: play the heaviest entry rather than a weighted draw.
    bool polyglot_best_move = false;

    // Makes the file at `path` the book in use after checking it: it opens for reading, holds a whole
    // number of entries, at least one, and its keys never decrease. Returns nullptr when it is in use;
    // otherwise why not, as a phrase that follows the file name ("cannot be opened"), and no book is
    // in use.
    const char* polyglot_open(const char* path);
    // No book in use.
    void polyglot_close();
    // The path of the book in use, or nullptr.
    const char* polyglot_path();

    // The entries of `key` in the book in use, in file order, up to POLYGLOT_MAX_ENTRIES into out;
    // 0 without a book in use, -1 when its file cannot be read now.
    int polyglot_find(uint64_t key, PolyglotEntry (&out)[POLYGLOT_MAX_ENTRIES]);

    // The book move for `position`'s board, turned so that the engine is to move. Among the
    // position's entries whose move `playable` accepts (the root list holds it), one chosen as
    // choose_polyglot_entry chooses, with BookBestMove and a fresh random draw. On success writes
    // the move to from/to, sets last_book_move_number to the game's move_number and returns true.
    // A book whose file cannot be read any more is put out of use, with one line through `remark`.
    bool polyglot_probe(const Position& position, const std::function<bool(int from, int to)>& playable,
                        const std::function<void(const char* text)>& remark, int move_number, int& from,
                        int& to);

    // ---- Inside the book and learn files ----------------------------------------------------
    char polyglot_book_path[4096] = "";
    bool polyglot_book_open = false;
    uint64_t polyglot_random_state = 0;
    uint64_t next_random();
    int cell_of(const Position& position, int square);
    int book_from[BOOK_CANDIDATES] = {};
    int book_to[BOOK_CANDIDATES] = {};
    int book_count = 0;
    // The classic 15-bit linear congruential generator: values 0..32767 on every platform.
    uint32_t random_state = 1;
    // What this process last read from or wrote to its learn file: the slots where the table differs
    // from it are what this process learned since, the rest may take what other processes wrote.
    LearnRecord known_file[LEARN_ENTRIES] = {};
    // The file as it is on disk now, read just before a merge or a load.
    LearnRecord on_disk[LEARN_ENTRIES] = {};
    bool learn_read_failure_told = false;
    FILE* create_temp_file(int colour, char* name, size_t size);
    const char* book_file_name(int colour);
    const char* compiled_book_name(int colour);
    const char* compiled_temp_name(int colour);
    void play_source_move(Position& position, int from, int to, int promotion, bool engine_moves);
    LearnRecord table_record(int i);
    void set_table_record(int i, const LearnRecord& r);
    void remember_table_as_file();
    const char* learn_file_name(int colour);
    const char* learn_temp_prefix(int colour);
    FILE* open_learn_file(int colour, bool regular_only);
    bool read_learn_file(int colour, bool regular_only);
    bool parse_book_move(const Position& position, const char* text, int& from, int& to, int& promotion);
};

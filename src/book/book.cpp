#include "book/book.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "book/text.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/position.h"

namespace {

constexpr int BOOK_MIN_TOTAL_WEIGHT = 3;  // a position offered less than this counts as a miss

}  // namespace

const char* Book::book_file_name(int colour) { return colour == 1 ? "tessbook.b" : "tessbook.w"; }

const char* Book::compiled_book_name(int colour) { return colour == 1 ? "book.b" : "book.w"; }

// The compiled book is written here and renamed into place once complete: a run that dies while
// compiling leaves no half book behind, which would otherwise never be compiled again.
const char* Book::compiled_temp_name(int colour) { return colour == 1 ? "book.b.new" : "book.w.new"; }

namespace {

// Low 32 bits of the key as a signed number, sign-extended: how files name positions.
int64_t file_key_of(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }

// Engine castles from the parser's codes (1..4 name the castle as if the opponent made it).
constexpr int ENGINE_CASTLE_OFFSET = 128;

// King and rook home squares of each engine castle 129..132 (e1 h1, e1 a1 for white; e8 h8, e8 a8
// for black, whose board is turned), to check that a castle in a source line can be made: the
// piece lists only know pieces that stand where the castle moves them from.
struct CastleHome {
    int king, rook;
};
constexpr CastleHome ENGINE_CASTLE_HOMES[4] = {{25, 28}, {25, 21}, {24, 21}, {24, 28}};
}  // namespace

// Makes one move of a source line on the board. Moves that cannot be made (unreadable text, a
// castle without its king and rook at home) are skipped so that nothing outside the playing area
// is ever written.
void Book::play_source_move(Position& position, int from, int to, int promotion, bool engine_moves) {
    if (from == 0) return;
    if (engine_moves && from < 5) from = to = from + ENGINE_CASTLE_OFFSET;
    if (from > ENGINE_CASTLE_OFFSET) {
        const CastleHome& home = ENGINE_CASTLE_HOMES[from - CASTLE_WHITE_KING_SIDE];
        if (position.board[home.king] != ENGINE_KING || position.board[home.rook] != ENGINE_ROOK) return;
        position.rebuild_piece_lists();
    }
    position.apply_game_move(from, to, promotion);
}

namespace {

// Start of the word after the current one: past the first blank and every blank after it.
const char* next_word(const char* text) {
    while (*text != '\0' && *text != ' ' && *text != '\t') ++text;
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

// Length of the word at the start of text.
int word_length(const char* text) {
    int n = 0;
    while (text[n] != '\0' && text[n] != ' ' && text[n] != '\t' && text[n] != '\r' && text[n] != '\n') ++n;
    return n;
}

}  // namespace

void Book::compile_book_line(Position& position, const char* line, FILE* out) {
    int from = 0, to = 0, promotion = OPPONENT_QUEEN;
    const char* reply = next_word(line);
    if (position.engine_colour == 0) {
        // Position before white's move: the low 32 bits.
        position.compute_keys();
        std::fprintf(out, "%d\n", static_cast<int32_t>(position.hash_key));
        // White's move (the engine's), then black's reply.
        parse_book_move(position, line, from, to, promotion);
        play_source_move(position, from, to, OPPONENT_QUEEN, true);
        parse_book_move(position, reply, from, to, promotion);
        play_source_move(position, from, to, promotion, false);
        // The first word.
        std::fprintf(out, "%.*s\n", word_length(line), line);
    } else {
        // White's move (the opponent's).
        parse_book_move(position, line, from, to, promotion);
        play_source_move(position, from, to, promotion, false);
        // A line without a reply has nothing to record for black: writing the key alone would
        // leave half a record and shift every later one.
        if (word_length(reply) == 0) return;
        // Position before black's move: the whole 64-bit key.
        position.compute_keys();
        std::fprintf(out, "%lld\n", static_cast<long long>(static_cast<int64_t>(position.hash_key)));
        // Black's move (the engine's).
        parse_book_move(position, reply, from, to, promotion);
        play_source_move(position, from, to, OPPONENT_QUEEN, true);
        // The rest of the line from the second word on, with its line end.
        std::fprintf(out, "%s", reply);
    }
}

void Book::book_random_seed(unsigned seed) { random_state = seed; }

int Book::book_random() {
    random_state = random_state * 1103515245u + 12345u;
    return static_cast<int>((random_state / 65536u) % 32768u);
}

int Book::book_probe(Position& position, int move_number, int& from, int& to) {
    return book_probe_seeded(position, static_cast<unsigned>(std::time(nullptr)) % 32761u, move_number, from,
                             to);
}

int Book::book_probe_seeded(Position& position, unsigned seed, int move_number, int& chosen_from,
                            int& chosen_to) {
    // Fresh generator and candidate list.
    book_random_seed(seed);
    book_count = 0;
    int64_t total = 0;

    // The book of the engine's colour; without one the book is done for this game.
    FILE* file = std::fopen(book_file_name(position.engine_colour), "r");
    if (!file) {
        book_countdown = 0;
        return 0;
    }

    // The key of the board as it stands.
    position.compute_keys();
    const int64_t key = file_key_of(position.hash_key);

    // Three-line records: key, move, weight. A record cut short by the end of the file is
    // dropped.
    char key_line[FILE_LINE_CHARS + 1];
    char move_line[FILE_LINE_CHARS + 1];
    char weight_line[FILE_LINE_CHARS + 1];
    while (read_file_line(file, key_line) && read_file_line(file, move_line) &&
           read_file_line(file, weight_line)) {
        if (read_lenient_number(key_line) != key) continue;
        int from = 0, to = 0, promotion = 0;
        parse_book_move(position, move_line, from, to, promotion);
        if (from < 10) from += ENGINE_CASTLE_OFFSET;
        if (to < 10) to += ENGINE_CASTLE_OFFSET;
        int64_t weight = read_lenient_number(weight_line);
        if (weight < 1) continue;
        if (weight > BOOK_CANDIDATES - book_count) weight = BOOK_CANDIDATES - book_count;
        for (int64_t n = 0; n < weight; ++n) {
            book_from[book_count] = from;
            book_to[book_count] = to;
            ++book_count;
        }
        total += weight;
    }

    // Done with the file.
    std::fclose(file);

    // Too little on offer: one try used.
    if (total < BOOK_MIN_TOTAL_WEIGHT) {
        --book_countdown;
        return 0;
    }

    // Draw in proportion to the weights.
    const int pick = book_random() % book_count;
    chosen_from = book_from[pick];
    chosen_to = book_to[pick];
    last_book_move_number = move_number;
    return 1;
}

void Book::compile_book(Position& position) {
    // Only when the compiled book of this colour is missing.
    if (FILE* existing = std::fopen(compiled_book_name(position.engine_colour), "r")) {
        std::fclose(existing);
        return;
    }

    // Source and output.
    FILE* source = std::fopen("book.txt", "r");
    if (!source) return;
    FILE* out = std::fopen(compiled_temp_name(position.engine_colour), "w");
    if (!out) {
        std::fclose(source);
        return;
    }

    // Line by line, each with its line end; "!" starts again from the initial position.
    char line[FILE_LINE_CHARS + 2];
    bool had_line_end = false;
    while (read_file_line(source, line, &had_line_end)) {
        if (line[0] == '!') {
            position.new_game_setup();
        } else {
            if (had_line_end) std::strcat(line, "\n");
            compile_book_line(position, line, out);
        }
    }

    // Close both; the compiled book appears only when complete.
    std::fclose(source);
    const bool written = std::ferror(out) == 0;
    if (std::fclose(out) != 0 || !written ||
        std::rename(compiled_temp_name(position.engine_colour), compiled_book_name(position.engine_colour)) !=
            0) {
        std::remove(compiled_temp_name(position.engine_colour));
    }
}

/*
 * Opening a book checks the size and key order of the whole file, then keeps just its path and an
 * open flag; lookups reopen the file and search it on disk. A probe turns the engine's board into
 * real colours, hashes it, collects the entries with that key and translates their moves into
 * engine cells or castle codes. What the caller can play goes into a weighted draw or a pick of
 * the heaviest. The sorted order checked at opening is what the binary search relies on. A failed
 * read during a probe closes the book, so later probes find nothing.
 */
#include "book/polyglot.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "book/book.h"
#include "position/board.h"
#include "position/types.h"

namespace {

constexpr int CASTLING_OFFSET = 768;
constexpr int EN_PASSANT_OFFSET = 772;
constexpr int TURN_OFFSET = 780;
constexpr char KIND_LETTERS[] = "pPnNbBrRqQkK";  // the key's piece kinds 0..11
constexpr char PROMOTION_LETTERS[] = " nbrq";    // the move's promotion field 0..4
constexpr int QUEEN_PROMOTION = 4;
constexpr int PATH_SIZE = 4096;
constexpr int CHECK_CHUNK_ENTRIES = 4096;  // entries read at a time while the order is checked

int file_of(int square) { return square % 8; }
int rank_of(int square) { return square / 8; }

// Each byte pushes the earlier ones up by eight bits: 0x01, 0x02 gives 0x0102 = 258. The result
// has room for a count of at most 8.
uint64_t read_big_endian(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

PolyglotEntry decode_entry(const unsigned char* bytes) {
    PolyglotEntry e;
    e.key = read_big_endian(bytes, 8);
    e.move = static_cast<uint16_t>(read_big_endian(bytes + 8, 2));
    e.weight = static_cast<uint16_t>(read_big_endian(bytes + 10, 2));
    e.learn = static_cast<uint32_t>(read_big_endian(bytes + 12, 4));
    return e;
}

// Number of whole entries in the open file, or -1 when its size is no whole number of them.
long long entry_count(FILE* file) {
    // Measuring leaves the file position at the end, so a caller must seek before it reads. A
    // 40-byte file leaves 8 over and gives -1, while an empty file gives 0.
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    if (size < 0 || size % POLYGLOT_ENTRY_BYTES != 0) return -1;
    return size / POLYGLOT_ENTRY_BYTES;
}

// Seeks for itself, so entries can be read in any order. e is written only after a full read.
bool read_entry(FILE* file, long long index, PolyglotEntry& e) {
    unsigned char bytes[POLYGLOT_ENTRY_BYTES];
    if (std::fseek(file, static_cast<long>(index * POLYGLOT_ENTRY_BYTES), SEEK_SET) != 0) return false;
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    e = decode_entry(bytes);
    return true;
}

// Why the open file is no book to use, or nullptr: its size and the order of all its keys.
const char* check_book(FILE* file) {
    const long long count = entry_count(file);
    if (count < 0) return "is truncated (its size is not a whole number of 16-byte entries)";
    if (count == 0) return "holds no entries";
    if (std::fseek(file, 0, SEEK_SET) != 0) return "cannot be read";
    static unsigned char chunk[CHECK_CHUNK_ENTRIES * POLYGLOT_ENTRY_BYTES];
    uint64_t previous = 0;
    for (long long done = 0; done < count;) {
        // The last chunk may be shorter: 5000 entries are read as 4096 and then 904.
        const long long want = count - done < CHECK_CHUNK_ENTRIES ? count - done : CHECK_CHUNK_ENTRIES;
        if (std::fread(chunk, POLYGLOT_ENTRY_BYTES, static_cast<size_t>(want), file) !=
            static_cast<size_t>(want))
            return "cannot be read";
        for (long long i = 0; i < want; ++i) {
            const uint64_t key = read_big_endian(chunk + i * POLYGLOT_ENTRY_BYTES, 8);
            // Equal keys pass, because a position has one entry for each of its book moves.
            // previous outlives the chunk, so the order is also checked across chunk borders.
            if (key < previous) return "is not sorted by key";
            previous = key;
        }
        done += want;
    }
    return nullptr;
}
}  // namespace

// The book's random draws: one generator per record, seeded from the clock at first use.
uint64_t Book::next_random() {
    // Zero marks a generator not yet seeded, and the | 1 keeps the clock's seed from being zero. A
    // nonzero state set beforehand is kept and gives a repeatable series of draws.
    if (polyglot_random_state == 0)
        polyglot_random_state =
            static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()) | 1;
    // splitmix64
    uint64_t z = (polyglot_random_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

namespace {

// Square of a move's from or to field (rank * 8 + file).
int from_square(uint16_t move) { return (move >> 6) & 63; }
// The move g1f3 is stored as 6 * 64 + 21 = 405: the low six bits give 21 (f3), the next six give 6
// (g1).
int to_square(uint16_t move) { return move & 63; }
// Three bits can also hold 5 to 7, which name no piece, so users of this value must check its
// range.
int promotion_of(uint16_t move) { return (move >> 12) & 7; }

// A castle as the format stores it: the king on its home square taking its own rook.
bool is_castle(uint16_t move, const PolyglotPosition& p, bool& king_side) {
    const int from = from_square(move), to = to_square(move);
    const char king = p.side_to_move == WHITE ? 'K' : 'k';
    const char rook = p.side_to_move == WHITE ? 'R' : 'r';
    const int home = p.side_to_move == WHITE ? 4 : 60;
    // A king cannot take its own rook in an ordinary move, so the pieces on both squares tell a
    // castle from a plain king move with the same numbers. king_side is written only when the
    // answer is true.
    if (from != home || p.piece[from] != king || p.piece[to] != rook) return false;
    if (to != home + 3 && to != home - 4) return false;
    king_side = to == home + 3;
    return true;
}
}  // namespace

// The board cell of a real square in the current orientation.
int Book::cell_of(const Position& position, int square) {
    return position.square_from_coordinates('a' + file_of(square), '1' + rank_of(square));
}

PolyglotPosition Book::polyglot_position_now(const Position& position) {
    PolyglotPosition p;
    for (int square = 0; square < 64; ++square) {
        const int code = position.board[cell_of(position, square)];
        if (code == EMPTY || code == BORDER) continue;
        // Engine pieces are engine_colour's; the letters as a FEN writes white's.
        static constexpr char ENGINE_LETTER[] = {0, 'R', 'N', 'B', 'Q', 'K', 'P'};  // 9..14
        // The two tables start differently: the engine's is indexed from ENGINE_BIT with an unused
        // first cell and its pawn last, the opponent's from its pawn, which comes first. The range
        // tests below keep both indexes inside their tables.
        static constexpr char OPPONENT_LETTER[] = {'P', 'R', 'N', 'B', 'Q', 'K'};   // 17..22
        char letter = 0;
        bool white = false;
        if (is_engine_piece(code) && code >= ENGINE_ROOK && code <= ENGINE_PAWN) {
            letter = ENGINE_LETTER[code - ENGINE_BIT];
            white = position.engine_colour == WHITE;
        } else if (is_opponent_piece(code) && code >= OPPONENT_PAWN && code <= OPPONENT_KING) {
            letter = OPPONENT_LETTER[code - OPPONENT_PAWN];
            white = position.engine_colour != WHITE;
        }
        if (letter != 0) p.piece[square] = white ? letter : static_cast<char>(letter - 'A' + 'a');
    }
    // The cells cannot show these three, so they come from the record of the real game.
    p.side_to_move = position.real_game.side_to_move;
    p.castling = position.real_game.castling;
    p.en_passant_square = position.real_game.en_passant_square;
    return p;
}

uint64_t polyglot_key(const PolyglotPosition& p) {
    uint64_t key = 0;
    for (int square = 0; square < 64; ++square) {
        // This test is needed: strchr would find the terminating zero of KIND_LETTERS for an empty
        // square, giving kind 12 and numbers from index 768 on, which belong to castling and what
        // follows.
        if (p.piece[square] == 0) continue;
        const char* kind = std::strchr(KIND_LETTERS, p.piece[square]);
        if (kind == nullptr) continue;
        // A white pawn on e2 is kind 1 on square 12, so it uses number 64 + 12 = 76.
        key ^= polyglot_random[64 * static_cast<int>(kind - KIND_LETTERS) + square];
    }
    for (int right = 0; right < 4; ++right)
        if (p.castling & (1 << right)) key ^= polyglot_random[CASTLING_OFFSET + right];
    // The en-passant file counts only when a pawn of the side to move could take: it stands on the
    // rank of the pawn that stepped, on a file beside it.
    if (p.en_passant_square >= 0 && p.en_passant_square < 64) {
        const int file = file_of(p.en_passant_square);
        const bool white = p.side_to_move == WHITE;
        // With white to move and an en-passant square of d6 (43, file 3), the squares looked at
        // are c5 (34) and e5 (36); a white pawn on either brings in number 775. The file bounds
        // keep a and h from wrapping onto another rank.
        const int pawn_rank = white ? 4 : 3;
        const char taker = white ? 'P' : 'p';
        bool can_take = false;
        for (const int beside : {file - 1, file + 1})
            if (beside >= 0 && beside < 8 && p.piece[pawn_rank * 8 + beside] == taker) can_take = true;
        if (can_take) key ^= polyglot_random[EN_PASSANT_OFFSET + file];
    }
    if (p.side_to_move == WHITE) key ^= polyglot_random[TURN_OFFSET];
    return key;
}

void polyglot_move_text(uint16_t move, const PolyglotPosition& p, char (&text)[6]) {
    const int from = from_square(move);
    int to = to_square(move);
    bool king_side = false;
    // Only the target changes: e1h1 becomes e1g1, and e1a1 becomes e1c1.
    if (is_castle(move, p, king_side)) to = king_side ? from + 2 : from - 2;
    const int promotion = promotion_of(move);
    std::snprintf(text, sizeof text, "%c%c%c%c", 'a' + file_of(from), '1' + rank_of(from), 'a' + file_of(to),
                  '1' + rank_of(to));
    // The promotion letter overwrites the terminator snprintf put at text[4], so a new one is
    // needed after it. Values 5 to 7 leave the text at four characters.
    if (promotion > 0 && promotion <= QUEEN_PROMOTION) {
        text[4] = PROMOTION_LETTERS[promotion];
        text[5] = '\0';
    }
}

bool Book::polyglot_engine_move(const Position& position, uint16_t move, const PolyglotPosition& p, int& from,
                                int& to) {
    bool king_side = false;
    if (is_castle(move, p, king_side)) {
        const int first = p.side_to_move == WHITE ? CASTLE_WHITE_KING_SIDE : CASTLE_BLACK_KING_SIDE;
        // A castle is given as one code in both from and to, the queen side's being one above the
        // king side's.
        from = to = first + (king_side ? 0 : 1);
        return true;
    }
    const int real_from = from_square(move), real_to = to_square(move);
    const char pawn = p.side_to_move == WHITE ? 'P' : 'p';
    // Whether the move promotes is read from the board and must agree with the move's promotion
    // field. This turns down underpromotions, a pawn reaching the last rank with no piece named,
    // and a queen named for any other move. Legality is left to the caller's playable test.
    const bool promotes = p.piece[real_from] == pawn && (rank_of(real_to) == 0 || rank_of(real_to) == 7);
    // The engine promotes to a queen only.
    if (promotes != (promotion_of(move) == QUEEN_PROMOTION)) return false;
    from = cell_of(position, real_from);
    to = cell_of(position, real_to);
    return true;
}

int choose_polyglot_entry(const PolyglotEntry* entries, int count, bool best_only, uint64_t draw) {
    uint64_t total = 0;
    int best = -1;
    for (int i = 0; i < count; ++i) {
        total += entries[i].weight;
        if (entries[i].weight > 0 && (best < 0 || entries[i].weight > entries[best].weight)) best = i;
    }
    // best stays -1 when there are no entries or all weights are 0, so returning here also keeps
    // the modulo below from dividing by zero.
    if (best_only || best < 0) return best;
    // Weights 3, 0, 1 and a draw of 7 leave 7 % 4 = 3; taking off 3 and then 0 leaves 0, which is
    // below 1, so index 2 is chosen.
    uint64_t left = draw % total;
    for (int i = 0; i < count; ++i) {
        if (left < entries[i].weight) return i;
        left -= entries[i].weight;
    }
    return best;  // not reached: the draw lies below the total
}

const char* Book::polyglot_open(const char* path) {
    // The old book goes first, so a failed open leaves no book in use.
    polyglot_close();
    if (std::strlen(path) >= sizeof polyglot_book_path) return "has too long a name";
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A missing path passes this test and is reported by the failed fopen instead.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return "is not a file";
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return "cannot be opened";
    const char* fault = check_book(file);
    std::fclose(file);
    if (fault != nullptr) return fault;
    std::snprintf(polyglot_book_path, sizeof polyglot_book_path, "%s", path);
    polyglot_book_open = true;
    return nullptr;
}

void Book::polyglot_close() {
    polyglot_book_open = false;
    polyglot_book_path[0] = '\0';
}

// The pointer leads into the book's own buffer, whose text changes with the next open or close.
const char* Book::polyglot_path() { return polyglot_book_open ? polyglot_book_path : nullptr; }

// Returns the number of entries stored, 0 when no book is open or the key is absent, and -1 when
// the file cannot be read, which polyglot_probe answers by closing the book.
int Book::polyglot_find(uint64_t key, PolyglotEntry (&out)[POLYGLOT_MAX_ENTRIES]) {
    if (!polyglot_book_open) return 0;
    FILE* file = std::fopen(polyglot_book_path, "rb");
    if (file == nullptr) return -1;
    int found = -1;
    const long long count = entry_count(file);
    if (count >= 0) {
        // The first entry whose key is not below `key`.
        long long lo = 0, hi = count;
        PolyglotEntry e;
        bool readable = true;
        while (lo < hi && readable) {
            // With keys 5, 8, 8, 9 and key 8, the middles 2, 1 and 0 leave lo at 1, the first 8.
            // The loop after it collects entries 1 and 2 and stops at the 9.
            const long long mid = lo + (hi - lo) / 2;
            readable = read_entry(file, mid, e);
            if (e.key < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        found = 0;
        for (long long i = lo; readable && i < count && found < POLYGLOT_MAX_ENTRIES; ++i) {
            readable = read_entry(file, i, e);
            if (!readable || e.key != key) break;
            out[found++] = e;
        }
        // A failure partway discards the entries already collected.
        if (!readable) found = -1;
    }
    std::fclose(file);
    return found;
}

bool Book::polyglot_probe(const Position& position, const std::function<bool(int from, int to)>& playable,
                          const std::function<void(const char* text)>& remark, int move_number,
                          int& chosen_from, int& chosen_to) {
    PolyglotEntry entries[POLYGLOT_MAX_ENTRIES];
    const PolyglotPosition p = polyglot_position_now(position);
    const int count = polyglot_find(polyglot_key(p), entries);
    if (count < 0) {
        char note[PATH_SIZE + 64];
        // The note must be made before polyglot_close, which empties the path it names.
        std::snprintf(note, sizeof note, "book %s cannot be read: searching without it", polyglot_book_path);
        polyglot_close();
        remark(note);
        return false;
    }
    // Only moves the engine can play here take part in the choice.
    int kept = 0;
    int from[POLYGLOT_MAX_ENTRIES], to[POLYGLOT_MAX_ENTRIES];
    for (int i = 0; i < count; ++i) {
        // The translation runs first because playable needs the squares it writes. A rejected
        // move's squares are overwritten by the next one, and kept never passes i, so entries can
        // be packed in place with from and to in step.
        if (!polyglot_engine_move(position, entries[i].move, p, from[kept], to[kept]) ||
            !playable(from[kept], to[kept]))
            continue;
        entries[kept++] = entries[i];
    }
    // A number is drawn even when the heaviest entry is wanted or none was kept, so the generator
    // moves on either way. The outputs and last_book_move_number are set only once a move is
    // chosen.
    const int pick = choose_polyglot_entry(entries, kept, polyglot_best_move, next_random());
    if (pick < 0) return false;
    chosen_from = from[pick];
    chosen_to = to[pick];
    last_book_move_number = move_number;
    return true;
}

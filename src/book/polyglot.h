// Polyglot opening books (.bin files, the format most interfaces and bots use): the format's
// position key, reading a book's entries for a position and choosing the move to play from them.
// The book is only ever read.
#pragma once

#include <cstdint>

constexpr int POLYGLOT_RANDOM_COUNT = 781;
// The format's published Random64 numbers: 64 * kind + square for a piece (kind 0 black pawn,
// 1 white pawn, ... 11 white king), then 768..771 castling rights, 772..779 en-passant files, 780
// white to move.
extern const uint64_t polyglot_random[POLYGLOT_RANDOM_COUNT];

// A position as the key sees it, in real colours, a1 = 0 ... h8 = 63.
struct PolyglotPosition {
    char piece[64] = {};         // FEN letter of the piece on the square, 0 when empty
    int side_to_move = 0;        // WHITE or BLACK
    int castling = 0;            // rights held, as a FEN writes them (K=1 Q=2 k=4 q=8)
    int en_passant_square = -1;  // file + 8 * rank behind a pawn that just made a double step, or -1
};

// The key: pieces, castling rights, the en-passant file only when a pawn of the side to move stands
// beside the pawn that made the double step (legal capture or not), and white to move.
uint64_t polyglot_key(const PolyglotPosition& p);

// One record of a book file; on disk 16 bytes, big-endian, sorted by key.
struct PolyglotEntry {
    uint64_t key;
    uint16_t move;  // to file, to rank, from file, from rank (3 bits each), promotion (3 bits)
    uint16_t weight;
    uint32_t learn;
};
constexpr int POLYGLOT_ENTRY_BYTES = 16;
// Most entries read for one position; books offer a few dozen at most.
constexpr int POLYGLOT_MAX_ENTRIES = 256;

// Text of an entry's move in p as the protocols write it ("g1f3", "e7e8q"): a castle, stored as the
// king taking its own rook, becomes the king's two-square step ("e1g1").
void polyglot_move_text(uint16_t move, const PolyglotPosition& p, char (&text)[6]);

// The entry to play among `count`: with best_only the heaviest (the first of equals), else one
// drawn in proportion to the weights by `draw` (any number, taken modulo the total weight).
// Entries of weight 0 are never chosen; -1 when there is no other.
int choose_polyglot_entry(const PolyglotEntry* entries, int count, bool best_only, uint64_t draw);

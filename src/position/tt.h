// Transposition table and the learned-position probe.
#pragma once

#include <cstdint>

// Four slots as parallel arrays; the check words come first so a probe reads 8 bytes to match.
struct TTBucket {
    uint16_t check[4];  // hash_key >> 48
    uint8_t bound[4];   // 0 empty, 1 exact, 2 upper, 3 lower
    int16_t score[4];
    int8_t draft[4];  // iteration_depth - ply of the storing search
    uint8_t kind[4];  // 0 engine to move, 1 opponent to move
    int8_t from[4];
    int8_t to[4];
};
static_assert(sizeof(TTBucket) == 36, "bucket layout is fixed");

// Number of buckets of this build's compiled size (2^23 in engine, 2^21 in engine-small).
extern const uint32_t tt_bucket_count;

// The transposition table all search threads share. Its storage is taken from the kernel at
// set-up (and again when a front-end resizes it), zero-filled, aligned for large pages.
struct TranspositionTable {
    TTBucket* buckets = nullptr;
    uint64_t bucket_count = 0;
    uint64_t mask = 0;  // bucket_count - 1: the count is a power of two
    // Set by every store and cleared with the table: a table nothing was stored in since its last
    // clear needs no clearing, and clearing it anyway would only make the kernel hand out every
    // page of it.
    bool stored_since_clear = false;
    // The table's pages are all in memory: touched since they were taken or since the clear that
    // gave them back to the kernel. Touching them again would only cost time.
    bool resident = false;

    TranspositionTable() = default;
    explicit TranspositionTable(uint64_t buckets_wanted) { allocate(buckets_wanted); }
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;
    ~TranspositionTable();

    // Takes zeroed storage for `count` buckets (a power of two) in place of the present one; false,
    // keeping the old table, when the memory cannot be had.
    bool allocate(uint64_t count);
    uint64_t bytes() const { return bucket_count * sizeof(TTBucket); }
    // Zeroes every bucket (nothing to do when nothing was stored since the last clear), handing the
    // table's pages back to the kernel until the next store touches them.
    void clear();
    // Makes the whole table resident without changing it (see touch_static_table).
    void touch();
    // Empty every slot of key's engine-to-move (or opponent-to-move) bucket whose check word is
    // that of key, whatever the slot's kind.
    void forget_engine(uint64_t key);
    void forget_opponent(uint64_t key);
    // Permille of the slots in use, from a sample: the slots of the first 1000 buckets (of all of
    // them in a smaller table).
    int hashfull() const;
    // The table's size in MiB, rounded down.
    uint64_t mebibytes() const { return bytes() >> 20; }
};

// The largest power-of-two bucket count whose table fits in `mebibytes` MiB (at least one bucket).
uint64_t tt_buckets_for_mebibytes(uint64_t mebibytes);

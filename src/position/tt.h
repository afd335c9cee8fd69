// Transposition table and the learned-position probe.
#pragma once

#include <cstdint>

#include "position/pages.h"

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
    // bucket_count - 1 for a count that is a power of two (above one), whose buckets the key's low
    // bits pick; 0 for any other count, which scales the key (see engine_bucket).
    uint64_t mask = 0;
    // Set by every store and cleared with the table: a table nothing was stored in since its last
    // clear needs no clearing, and clearing it anyway would only make the kernel hand out every
    // page of it.
    bool stored_since_clear = false;
    // The table's pages are all in memory, or its warmer is making them so: touched since they were
    // taken or since the clear that gave them back to the kernel. Touching them again would only
    // cost time.
    bool resident = false;
    // Makes the pages resident in the background; stopped before the table is cleared or unmapped.
    PageWarmer warmer;

    TranspositionTable() = default;
    explicit TranspositionTable(uint64_t buckets_wanted) { allocate(buckets_wanted); }
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;
    ~TranspositionTable();

    // Takes zeroed storage for `count` buckets (at least one) in place of the present one; false,
    // keeping the old table, when the memory cannot be had.
    bool allocate(uint64_t count);
    // The bucket of key's positions with the engine to move. A power of two masks the key's low bits,
    // as the built-in sizes always did; any other count takes the high half of the 48 bits below
    // the check word times the count (a multiplication, not a division: nearly as cheap as the mask,
    // and as even). Neither reads the check word's bits, so the check still tells apart the
    // positions that share a bucket.
    uint64_t engine_bucket(uint64_t key) const {
        if (mask != 0) return key & mask;
        return static_cast<uint64_t>(static_cast<unsigned __int128>(key << 16) * bucket_count >> 64);
    }
    // Keys carry no side to move, so the opponent-to-move slots of a position live one bucket on
    // (the first after the last), in a bucket of their own whenever there are two.
    uint64_t opponent_bucket(uint64_t key) const {
        const uint64_t next = engine_bucket(key) + 1;
        return next == bucket_count ? 0 : next;
    }
    uint64_t bytes() const { return bucket_count * sizeof(TTBucket); }
    // Zeroes every bucket (nothing to do when nothing was stored since the last clear), handing the
    // table's pages back to the kernel until the next store touches them.
    void clear();
    // Starts making the whole table resident without changing it, on the warmer's thread: returns at
    // once, and searches may run meanwhile (see PageWarmer).
    void touch();
    // Empty every slot of key's engine-to-move (or opponent-to-move) bucket whose check word is
    // that of key, whatever the slot's kind.
    void forget_engine(uint64_t key);
    void forget_opponent(uint64_t key);
    // Permille of the slots in use, from a sample: the slots of the first 1000 buckets (of all of
    // them in a smaller table).
    int hashfull() const;
    // The table's size in MiB, rounded to the nearest: the size it was asked for, which it falls
    // short of by less than a bucket.
    uint64_t mebibytes() const { return (bytes() + (uint64_t{1} << 19)) >> 20; }
};

// The number of buckets that fit in `mebibytes` MiB (at least one).
uint64_t tt_buckets_for_mebibytes(uint64_t mebibytes);
// The mask of a table of `count` buckets (at least one).
uint64_t tt_index_mask(uint64_t count);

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

// Zero at program start; written only by the stores and the forgets below (tt_clear relies on it).
extern TTBucket tt[];

// Number of buckets of this build (2^23 in engine, 2^21 in engine-small).
extern const uint32_t tt_bucket_count;

// Look up the current position (hash_key; remaining depth iteration_depth - ply) with the engine
// (kind 0) or the opponent (kind 1) to move. Returns 0 nothing usable, 1 exact, 2 upper bound,
// 3 lower bound, 4 a cutting bound from a search nearly deep enough; score is written with 1..4
// (and with a near-miss bound that is too shallow). from/to get the slot's move whenever a slot
// matches, even when the result is 0.
int tt_probe_engine(int& score, int& from, int& to);
int tt_probe_opponent(int& score, int& from, int& to);
// Store the value `score` of the current position searched with the given window; nothing while
// search_aborted is set or for scores beyond +-9000. from = 0 keeps the slot's old move. Note the
// opponent's window order (upper first), the order in which its search holds it.
void tt_store_engine(int from, int to, int lower, int upper, int score);
void tt_store_opponent(int from, int to, int upper, int lower, int score);
// Zeroes every bucket (nothing to do when nothing was stored since the last clear), handing the
// table's pages back to the kernel until the next store touches them.
void tt_clear();
// Makes the whole table resident without changing it (see touch_static_table).
void tt_touch();
// Empty every slot of key's engine-to-move (or opponent-to-move) bucket whose check word is that
// of key, whatever the slot's kind.
void tt_forget_engine(uint64_t key);
void tt_forget_opponent(uint64_t key);
// Learned-position table entry of the current position if it was learned at least as deep as the
// remaining depth: writes score, from, to and returns 1; else 0.
int learn_probe(int& score, int& from, int& to);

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

extern TTBucket tt[];

// Number of buckets of this build (2^23 in engine, 2^21 in engine-small).
extern const uint32_t tt_bucket_count;

int tt_probe_engine(int& score, int& from, int& to);
int tt_probe_opponent(int& score, int& from, int& to);
void tt_store_engine(int from, int to, int lower, int upper, int score);
void tt_store_opponent(int from, int to, int upper, int lower, int score);
void tt_clear();
void tt_forget_engine(uint64_t key);
void tt_forget_opponent(uint64_t key);
int learn_probe(int& score, int& from, int& to);

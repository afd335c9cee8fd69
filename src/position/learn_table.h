// The learned-position table. The book floor fills it (learn files, finished root passes); it sits
// here because the transposition-table look-up probes it.
#pragma once

#include <cstdint>

#include "position/types.h"

// The learned-position table: one entry per index (low 13 bits of the key), always replaced.
constexpr int LEARN_ENTRIES = 8192;
// Only results inside the transposition table's score range are ever recorded (or read from a file).
constexpr int LEARN_SCORE_LIMIT = MATE_BOUND;
// An entry's index is the low bits of its key.
constexpr int LEARN_INDEX_MASK = LEARN_ENTRIES - 1;
static_assert((LEARN_ENTRIES & LEARN_INDEX_MASK) == 0, "the index is the key's low bits");
// Low 32 bits of a hash key as a signed number, sign-extended: how the files and the table name
// positions.
inline int64_t learn_key_of(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }

// One per program, shared by every search thread (only the main thread writes it).
struct LearnTable {
    int64_t learn_key[LEARN_ENTRIES] = {};  // low 32 bits of hash_key, sign-extended
    int learn_score[LEARN_ENTRIES] = {};    // root score, engine's view, material included
    int learn_depth[LEARN_ENTRIES] = {};    // iteration_depth - ply of the recorded search
    int learn_from[LEARN_ENTRIES] = {};     // best root move, squares or castle code
    int learn_to[LEARN_ENTRIES] = {};
};

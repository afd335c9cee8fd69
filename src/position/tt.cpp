// The transposition table all threads share, and the position's probes and stores into it.
#include "position/tt.h"

#include <cstdint>

#include "position/learn_table.h"
#include "position/pages.h"
#include "position/position.h"
#include "position/shared_cell.h"
#include "position/types.h"

namespace {

enum Bound : uint8_t { BOUND_EMPTY = 0, BOUND_EXACT = 1, BOUND_UPPER = 2, BOUND_LOWER = 3 };
constexpr int NEAR_MISS = 4;

// The kind byte of a slot: who is to move in the position it describes.
template <Side S>
constexpr uint8_t Kind = S == Side::Engine ? 0 : 1;

template <Side S>
inline TTBucket& bucket_of(const TranspositionTable& tt, uint64_t key) {
    return tt.buckets[S == Side::Engine ? tt.engine_bucket(key) : tt.opponent_bucket(key)];
}

inline uint16_t check_of(uint64_t key) { return static_cast<uint16_t>(key >> 48); }
}  // namespace

// Looks the current position up for side S to move. Writes the slot's move whenever a slot
// matches; returns the bound (with its score) if it was searched deep enough, NEAR_MISS if a bound
// on the side that cuts for S comes from a search a little too shallow, else 0.
template <Side S>
int Position::tt_probe(int& score, int& from, int& to) const {
    // First slot with this check word and kind.
    // Every slot is compared, without a branch per slot, so that the loads of a bucket lying
    // across two cache lines go out together instead of one after the other.
    const TTBucket& b = bucket_of<S>(*tt, hash_key);
    const uint16_t check = check_of(hash_key);
    unsigned matches = 0;
    for (int j = 0; j < 4; ++j)
        matches |= (static_cast<unsigned>(shared_load(b.check[j]) == check) &
                    static_cast<unsigned>(shared_load(b.kind[j]) == Kind<S>))
                   << j;
    if (matches == 0) return 0;
    const int i = __builtin_ctz(matches);

    // Its move, whatever comes next.
    from = shared_load(b.from[i]);
    to = shared_load(b.to[i]);

    // Deep enough: the stored bound as it is.
    const int remaining = iteration_depth - ply;
    const int draft = shared_load(b.draft[i]);
    const uint8_t bound = shared_load(b.bound[i]);
    if (draft >= remaining && bound != BOUND_EMPTY) {
        score = shared_load(b.score[i]);
        return bound;
    }

    // Near miss: only an upper bound helps the engine to move, a lower bound the opponent.
    constexpr uint8_t Useful = S == Side::Engine ? BOUND_UPPER : BOUND_LOWER;
    if (bound == Useful) {
        score = shared_load(b.score[i]);
        const int allowance = remaining < 5 ? 0 : remaining / 8;
        if (draft >= remaining - allowance - 3) return NEAR_MISS;
    }
    return 0;
}

// Stores the result `score` of a node with side S to move, searched with the window (lower, upper).
template <Side S>
void Position::tt_store(int from, int to, int lower, int upper, int score) {
    // Nothing from an aborted search, no mate scores.
    if (search_aborted != SearchAborted::Running || score < -MATE_BOUND || score > MATE_BOUND) return;

    // Bound: the engine to move fails high at upper; the opponent to move fails low at lower.
    uint8_t bound;
    int kept;
    if constexpr (S == Side::Engine) {
        if (score >= upper) {
            bound = BOUND_LOWER;
            kept = upper;
        } else if (score > lower) {
            bound = BOUND_EXACT;
            kept = score;
        } else {
            bound = BOUND_UPPER;
            kept = lower;
        }
    } else {
        if (score <= lower) {
            bound = BOUND_UPPER;
            kept = lower;
        } else if (score < upper) {
            bound = BOUND_EXACT;
            kept = score;
        } else {
            bound = BOUND_LOWER;
            kept = upper;
        }
    }
    // Nor a bound beyond the tables' results: it comes from a window opened towards a mate, not
    // from this position, and kept it would narrow a later window to a score no position has,
    // which that search would then return as a value.
    if (kept < -TB_WIN || kept > TB_WIN) return;

    // The slot already holding this check word (of either kind), else the shallowest.
    TTBucket& b = bucket_of<S>(*tt, hash_key);
    const uint16_t check = check_of(hash_key);
    int i = 0;
    while (i < 4 && shared_load(b.check[i]) != check) ++i;
    if (i == 4) {
        i = 0;
        for (int j = 1; j < 4; ++j)
            if (shared_load(b.draft[j]) < shared_load(b.draft[i])) i = j;
    }

    // Identity and depth.
    shared_raise(tt->stored_since_clear);
    shared_store(b.draft[i], iteration_depth - ply);
    shared_store(b.check[i], check);
    shared_store(b.kind[i], Kind<S>);

    // Without a move of its own the slot keeps the one it had.
    if (from != 0) {
        shared_store(b.from[i], from);
        shared_store(b.to[i], to);
    }
    shared_store(b.bound[i], bound);
    shared_store(b.score[i], kept);
}

// Empties every slot in S's bucket of `key` whose check word matches, whatever its kind.
namespace {

template <Side S>
void forget(TranspositionTable& tt, uint64_t key) {
    TTBucket& b = bucket_of<S>(tt, key);
    const uint16_t check = check_of(key);
    for (int i = 0; i < 4; ++i) {
        if (shared_load(b.check[i]) != check) continue;
        shared_store(b.check[i], 0);
        shared_store(b.bound[i], BOUND_EMPTY);
        shared_store(b.score[i], 0);
        shared_store(b.draft[i], 0);
        shared_store(b.kind[i], 0);
        shared_store(b.from[i], 0);
        shared_store(b.to[i], 0);
    }
}

}  // namespace

int Position::tt_probe_engine(int& score, int& from, int& to) const {
    return tt_probe<Side::Engine>(score, from, to);
}
int Position::tt_probe_opponent(int& score, int& from, int& to) const {
    return tt_probe<Side::Opponent>(score, from, to);
}

void Position::tt_store_engine(int from, int to, int lower, int upper, int score) {
    tt_store<Side::Engine>(from, to, lower, upper, score);
}
void Position::tt_store_opponent(int from, int to, int upper, int lower, int score) {
    tt_store<Side::Opponent>(from, to, lower, upper, score);
}

int Position::learn_probe(int& score, int& from, int& to) const {
    // Learn files name positions by the low 32 bits of the key, read as signed.
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(hash_key));
    const int i = v & (LEARN_ENTRIES - 1);
    if (shared_load(learn->learn_key[i]) != v || shared_load(learn->learn_depth[i]) < iteration_depth - ply)
        return 0;
    score = shared_load(learn->learn_score[i]);
    from = shared_load(learn->learn_from[i]);
    to = shared_load(learn->learn_to[i]);
    return 1;
}

TranspositionTable::~TranspositionTable() {
    warmer.stop();
    give_back_pages(buckets, bytes());
}

bool TranspositionTable::allocate(uint64_t count) {
    void* const storage = take_pages(count * sizeof(TTBucket));
    if (storage == nullptr) return false;
    warmer.stop();
    give_back_pages(buckets, bytes());
    buckets = static_cast<TTBucket*>(storage);
    bucket_count = count;
    mask = tt_index_mask(count);
    stored_since_clear = false;
    resident = false;
    return true;
}

void TranspositionTable::clear() {
    if (!stored_since_clear) return;
    warmer.stop();
    zero_static_table(buckets, bytes());
    stored_since_clear = false;
    resident = false;
}

void TranspositionTable::touch() {
    if (resident) return;
    warmer.start(buckets, bytes());
    resident = true;
}

int TranspositionTable::hashfull() const {
    const uint64_t sampled = bucket_count < 1000 ? bucket_count : 1000;
    uint64_t used = 0;
    for (uint64_t b = 0; b < sampled; ++b)
        for (int i = 0; i < 4; ++i) used += shared_load(buckets[b].bound[i]) != BOUND_EMPTY;
    return sampled == 0 ? 0 : static_cast<int>(used * 1000 / (sampled * 4));
}

void TranspositionTable::forget_engine(uint64_t key) { forget<Side::Engine>(*this, key); }
void TranspositionTable::forget_opponent(uint64_t key) { forget<Side::Opponent>(*this, key); }

uint64_t tt_index_mask(uint64_t count) { return (count & (count - 1)) == 0 ? count - 1 : 0; }

uint64_t tt_buckets_for_mebibytes(uint64_t mebibytes) {
    const uint64_t fit = (mebibytes << 20) / sizeof(TTBucket);
    return fit > 0 ? fit : 1;
}

// The transposition table all threads share, and the position's probes and stores into it.
#include <cstdint>

#include "position/learn_table.h"
#include "position/pages.h"
#include "position/position.h"
#include "position/tt.h"
#include "position/types.h"

namespace {

constexpr int SCORE_LIMIT = 9000;  // mate scores are never stored

enum Bound : uint8_t { BOUND_EMPTY = 0, BOUND_EXACT = 1, BOUND_UPPER = 2, BOUND_LOWER = 3 };
constexpr int NEAR_MISS = 4;

// The kind byte of a slot: who is to move in the position it describes.
template <Side S>
constexpr uint8_t Kind = S == Side::Engine ? 0 : 1;

// Keys carry no side to move, so the opponent-to-move slots of a position live one bucket on.
template <Side S>
inline TTBucket& bucket_of(const TranspositionTable& tt, uint64_t key) {
    return tt.buckets[(S == Side::Engine ? key : key + 1) & tt.mask];
}

inline uint16_t check_of(uint64_t key) { return static_cast<uint16_t>(key >> 48); }

// Looks the current position up for side S to move. Writes the slot's move whenever a slot
// matches; returns the bound (with its score) if it was searched deep enough, NEAR_MISS if a bound
// on the side that cuts for S comes from a search a little too shallow, else 0.
}  // namespace

template <Side S>
int Position::tt_probe(int& score, int& from, int& to) const {
    // First slot with this check word and kind.
    // Every slot is compared, without a branch per slot, so that the loads of a bucket lying
    // across two cache lines go out together instead of one after the other.
    const TTBucket& b = bucket_of<S>(*tt, hash_key);
    const uint16_t check = check_of(hash_key);
    unsigned matches = 0;
    for (int j = 0; j < 4; ++j)
        matches |= static_cast<unsigned>((b.check[j] == check) & (b.kind[j] == Kind<S>)) << j;
    if (matches == 0) return 0;
    const int i = __builtin_ctz(matches);

    // Its move, whatever comes next.
    from = b.from[i];
    to = b.to[i];

    // Deep enough: the stored bound as it is.
    const int remaining = iteration_depth - ply;
    if (b.draft[i] >= remaining && b.bound[i] != BOUND_EMPTY) {
        score = b.score[i];
        return b.bound[i];
    }

    // Near miss: only an upper bound helps the engine to move, a lower bound the opponent.
    constexpr uint8_t Useful = S == Side::Engine ? BOUND_UPPER : BOUND_LOWER;
    if (b.bound[i] == Useful) {
        score = b.score[i];
        const int allowance = remaining < 5 ? 0 : remaining / 8;
        if (b.draft[i] >= remaining - allowance - 3) return NEAR_MISS;
    }
    return 0;
}

// Stores the result `score` of a node with side S to move, searched with the window (lower, upper).
template <Side S>
void Position::tt_store(int from, int to, int lower, int upper, int score) {
    // Nothing from an aborted search, no mate scores.
    if (search_aborted != SearchAborted::Running || score < -SCORE_LIMIT || score > SCORE_LIMIT) return;

    // The slot already holding this check word (of either kind), else the shallowest.
    TTBucket& b = bucket_of<S>(*tt, hash_key);
    const uint16_t check = check_of(hash_key);
    int i = 0;
    while (i < 4 && b.check[i] != check) ++i;
    if (i == 4) {
        i = 0;
        for (int j = 1; j < 4; ++j)
            if (b.draft[j] < b.draft[i]) i = j;
    }

    // Identity and depth.
    tt->stored_since_clear = true;
    b.draft[i] = static_cast<int8_t>(iteration_depth - ply);
    b.check[i] = check;
    b.kind[i] = Kind<S>;

    // Without a move of its own the slot keeps the one it had.
    if (from != 0) {
        b.from[i] = static_cast<int8_t>(from);
        b.to[i] = static_cast<int8_t>(to);
    }

    // Bound: the engine to move fails high at upper; the opponent to move fails low at lower.
    if constexpr (S == Side::Engine) {
        if (score >= upper) {
            b.bound[i] = BOUND_LOWER;
            b.score[i] = static_cast<int16_t>(upper);
        } else if (score > lower) {
            b.bound[i] = BOUND_EXACT;
            b.score[i] = static_cast<int16_t>(score);
        } else {
            b.bound[i] = BOUND_UPPER;
            b.score[i] = static_cast<int16_t>(lower);
        }
    } else {
        if (score <= lower) {
            b.bound[i] = BOUND_UPPER;
            b.score[i] = static_cast<int16_t>(lower);
        } else if (score < upper) {
            b.bound[i] = BOUND_EXACT;
            b.score[i] = static_cast<int16_t>(score);
        } else {
            b.bound[i] = BOUND_LOWER;
            b.score[i] = static_cast<int16_t>(upper);
        }
    }
}

// Empties every slot in S's bucket of `key` whose check word matches, whatever its kind.
namespace {

template <Side S>
void forget(TranspositionTable& tt, uint64_t key) {
    TTBucket& b = bucket_of<S>(tt, key);
    const uint16_t check = check_of(key);
    for (int i = 0; i < 4; ++i) {
        if (b.check[i] != check) continue;
        b.check[i] = 0;
        b.bound[i] = BOUND_EMPTY;
        b.score[i] = 0;
        b.draft[i] = 0;
        b.kind[i] = 0;
        b.from[i] = 0;
        b.to[i] = 0;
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
    if (learn->learn_key[i] != v || learn->learn_depth[i] < iteration_depth - ply) return 0;
    score = learn->learn_score[i];
    from = learn->learn_from[i];
    to = learn->learn_to[i];
    return 1;
}

TranspositionTable::~TranspositionTable() { give_back_pages(buckets, bytes()); }

bool TranspositionTable::allocate(uint64_t count) {
    void* const storage = take_pages(count * sizeof(TTBucket));
    if (storage == nullptr) return false;
    give_back_pages(buckets, bytes());
    buckets = static_cast<TTBucket*>(storage);
    bucket_count = count;
    mask = count - 1;
    stored_since_clear = false;
    resident = false;
    return true;
}

void TranspositionTable::clear() {
    if (!stored_since_clear) return;
    zero_static_table(buckets, bytes());
    stored_since_clear = false;
    resident = false;
}

void TranspositionTable::touch() {
    if (resident) return;
    touch_static_table(buckets, bytes());
    resident = true;
}

int TranspositionTable::hashfull() const {
    const uint64_t sampled = bucket_count < 1000 ? bucket_count : 1000;
    uint64_t used = 0;
    for (uint64_t b = 0; b < sampled; ++b)
        for (int i = 0; i < 4; ++i) used += buckets[b].bound[i] != BOUND_EMPTY;
    return sampled == 0 ? 0 : static_cast<int>(used * 1000 / (sampled * 4));
}

void TranspositionTable::forget_engine(uint64_t key) { forget<Side::Engine>(*this, key); }
void TranspositionTable::forget_opponent(uint64_t key) { forget<Side::Opponent>(*this, key); }

uint64_t tt_buckets_for_mebibytes(uint64_t mebibytes) {
    const uint64_t fit = (mebibytes << 20) / sizeof(TTBucket);
    uint64_t count = 1;
    while (count * 2 <= fit) count *= 2;
    return count;
}

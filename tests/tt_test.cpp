// Transposition table (the 2^21-bucket build) and the learned-position probe.
#include "position/tt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "position/keys.h"
#include "position/learn_table.h"
#include "position/position.h"

namespace {

// The probes and stores are the position's: its record alone, pointing at a table of this build's
// size (the keys below pick their buckets by its mask) and a learn table, made once.
Position& table_record() {
    static TranspositionTable table(tt_bucket_count);
    static LearnTable learn;
    static Position record;
    record.tt = &table;
    record.learn = &learn;
    return record;
}
Position& rec = table_record();

const uint64_t MASK = tt_bucket_count - 1;

// The remaining depth iteration_depth - ply that stores write and probes compare with.
void set_remaining(int depth) {
    rec.ply = 5;
    rec.iteration_depth = rec.ply + depth;
}

class TTTest : public ::testing::Test {
   protected:
    void SetUp() override {
        rec.tt->clear();
        rec.search_aborted = SearchAborted::Running;
        rec.hash_key = 0x1234'5678'9abc'def0ull;
        set_remaining(6);
    }
    int score = -1, from = -1, to = -1;  // sentinels: show whether a probe wrote them
    int probe_engine() { return rec.tt_probe_engine(score, from, to); }
    int probe_opponent() { return rec.tt_probe_opponent(score, from, to); }
};

TEST_F(TTTest, BucketCountOfThisBuild) { EXPECT_EQ(tt_bucket_count, 2097152u); }

TEST_F(TTTest, BoundFromTheWindow) {
    struct Case {
        Side side;
        int lower, upper, value;
        int bound, stored;
    };
    const Case cases[] = {
        {Side::Engine, -50, 50, 80, 3, 50},
        {Side::Engine, -50, 50, 50, 3, 50},
        {Side::Engine, -50, 50, 20, 1, 20},
        {Side::Engine, -50, 50, -50, 2, -50},
        {Side::Engine, -50, 50, -60, 2, -50},
        {Side::Opponent, -50, 50, -60, 2, -50},
        {Side::Opponent, -50, 50, -50, 2, -50},
        {Side::Opponent, -50, 50, 20, 1, 20},
        {Side::Opponent, -50, 50, 50, 3, 50},
        {Side::Opponent, -50, 50, 80, 3, 50},
        // A zero-width window settles a score equal to both bounds differently per side.
        {Side::Engine, 10, 10, 10, 3, 10},
        {Side::Opponent, 10, 10, 10, 2, 10},
    };
    for (const Case& c : cases) {
        const bool engine = c.side == Side::Engine;
        if (engine)
            rec.tt_store_engine(33, 44, c.lower, c.upper, c.value);
        else
            rec.tt_store_opponent(33, 44, c.upper, c.lower, c.value);
        const int result = engine ? probe_engine() : probe_opponent();
        EXPECT_EQ(result, c.bound) << (engine ? "engine " : "opponent ") << c.value;
        EXPECT_EQ(score, c.stored) << (engine ? "engine " : "opponent ") << c.value;
        EXPECT_EQ(from, 33);
        EXPECT_EQ(to, 44);
    }
}

TEST_F(TTTest, MateScoresAndAbortedSearchesAreNotStored) {
    struct Case {
        int value, stored, aborted;
    };
    // No position scores between the tables' results (within 7000) and the mates (beyond 9000).
    const Case cases[] = {{9001, 0, 0}, {-9001, 0, 0}, {9000, 0, 0}, {-9000, 0, 0}, {8233, 0, 0},
                          {7000, 1, 0}, {-7000, 1, 0}, {0, 0, 1},    {0, 0, 2}};
    for (const Case& c : cases) {
        rec.tt->clear();
        rec.search_aborted = c.aborted != 0 ? SearchAborted::Stop : SearchAborted::Running;
        rec.tt_store_engine(33, 44, -32000, 32000, c.value);
        rec.tt_store_opponent(33, 44, 32000, -32000, c.value);
        rec.search_aborted = SearchAborted::Running;
        EXPECT_EQ(probe_engine(), c.stored ? 1 : 0) << c.value;
        EXPECT_EQ(probe_opponent(), c.stored ? 1 : 0) << c.value;
        if (c.stored) {
            EXPECT_EQ(score, c.value);
        }
    }
}

// A bound is kept only where a score can lie: one from a window opened towards a mate would later
// narrow a window to a value no position has.
TEST_F(TTTest, BoundsBeyondTheTablesResultsAreNotStored) {
    struct Case {
        int lower, upper, value, stored, kept;
    };
    const Case cases[] = {
        {8284, 8285, 0, 0, 0},            // fails low at a bound in the gap
        {-19874, -19873, 0, 0, 0},        // fails high at a bound among the mates
        {49, 50, 9979, 0, 0},             // a mate, even failing high at an ordinary bound
        {-7001, -7000, -2000, 1, -7000},  // the tables' edge is a place a score can be
        {6990, 6991, 6995, 1, 6991},      // a table result failing high
    };
    for (const Case& c : cases) {
        rec.tt->clear();
        rec.tt_store_engine(33, 44, c.lower, c.upper, c.value);
        EXPECT_EQ(probe_engine() != 0, c.stored != 0) << c.lower << " " << c.upper;
        if (c.stored) {
            EXPECT_EQ(score, c.kept);
        }
    }
}

TEST_F(TTTest, KindsLiveInDifferentBuckets) {
    rec.tt_store_engine(33, 44, -50, 50, 20);
    EXPECT_EQ(probe_opponent(), 0);
    EXPECT_EQ(from, -1);  // no slot matched, so no move either
    EXPECT_EQ(rec.tt->buckets[rec.hash_key & MASK].kind[0], 0);
    EXPECT_EQ(rec.tt->buckets[(rec.hash_key + 1) & MASK].bound[0], 0);

    rec.tt_store_opponent(55, 66, 50, -50, -20);
    EXPECT_EQ(rec.tt->buckets[(rec.hash_key + 1) & MASK].kind[0], 1);
    EXPECT_EQ(probe_engine(), 1);
    EXPECT_EQ(score, 20);
    EXPECT_EQ(from, 33);
    EXPECT_EQ(probe_opponent(), 1);
    EXPECT_EQ(score, -20);
    EXPECT_EQ(from, 55);
}

TEST_F(TTTest, DepthAndNearMiss) {
    enum Stored { UPPER, LOWER, EXACT };
    struct Case {
        Side side;
        Stored stored;
        int draft, remaining;
        int result;
    };
    const Case cases[] = {
        {Side::Engine, UPPER, 10, 10, 2},  // deep enough
        {Side::Engine, UPPER, 6, 10, 4},   // 10 - 10/8 - 3 = 6
        {Side::Engine, UPPER, 5, 10, 0},
        {Side::Engine, UPPER, 1, 4, 4},  // below 5 no allowance: 4 - 3 = 1
        {Side::Engine, UPPER, 0, 4, 0},
        {Side::Engine, UPPER, 11, 16, 4},  // 16 - 2 - 3 = 11
        {Side::Engine, UPPER, 10, 16, 0},
        {Side::Engine, LOWER, 9, 10, 0},  // the engine to move gains nothing from a shallow lower bound
        {Side::Engine, EXACT, 9, 10, 0},
        {Side::Opponent, LOWER, 6, 10, 4},  // the opponent to move: the other way round
        {Side::Opponent, UPPER, 9, 10, 0},
        {Side::Opponent, LOWER, 10, 10, 3},
    };
    for (const Case& c : cases) {
        rec.tt->clear();
        set_remaining(c.draft);
        // Window (-50, 50): a result of -60 is an upper bound, 80 a lower bound, 20 exact.
        const int value = c.stored == UPPER ? -60 : c.stored == LOWER ? 80 : 20;
        if (c.side == Side::Engine)
            rec.tt_store_engine(33, 44, -50, 50, value);
        else
            rec.tt_store_opponent(33, 44, 50, -50, value);
        set_remaining(c.remaining);
        score = from = to = -1;
        const int result = c.side == Side::Engine ? probe_engine() : probe_opponent();
        EXPECT_EQ(result, c.result) << "draft " << c.draft << " remaining " << c.remaining;
        EXPECT_EQ(from, 33);  // the move comes back whenever the slot matches
        EXPECT_EQ(to, 44);
        if (c.result == 4) {
            EXPECT_EQ(score, c.stored == UPPER ? -50 : 50);
        }
    }
}

TEST_F(TTTest, StoreWithoutMoveKeepsTheOldOne) {
    rec.tt_store_engine(33, 44, -50, 50, 20);
    rec.tt_store_engine(0, 0, -50, 50, 30);
    EXPECT_EQ(probe_engine(), 1);
    EXPECT_EQ(score, 30);
    EXPECT_EQ(from, 33);
    EXPECT_EQ(to, 44);
}

TEST_F(TTTest, ReplacementBySmallestDraft) {
    // Five positions sharing one bucket: same low bits, different check words.
    const uint64_t low = 0x0000'0000'0012'3456ull;
    auto key_of = [&](uint64_t n) { return (n << 48) | low; };
    const int drafts[4] = {5, 3, 3, 7};
    for (int i = 0; i < 4; ++i) {
        rec.hash_key = key_of(i + 1);
        set_remaining(drafts[i]);
        rec.tt_store_engine(30 + i, 40 + i, -50, 50, 20);
    }
    const TTBucket& b = rec.tt->buckets[low & MASK];
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.check[i], i + 1) << "slot " << i;

    rec.hash_key = key_of(5);
    set_remaining(9);
    rec.tt_store_engine(35, 45, -50, 50, 20);
    EXPECT_EQ(b.check[1], 5);  // the first of the two draft-3 slots
    EXPECT_EQ(b.check[2], 3);
    set_remaining(0);
    rec.hash_key = key_of(2);
    EXPECT_EQ(probe_engine(), 0);
    rec.hash_key = key_of(3);
    EXPECT_EQ(probe_engine(), 1);

    // A slot with the same check word is reused whatever its kind: an opponent-to-move store of a
    // key whose next bucket is this one takes over slot 0.
    rec.hash_key = key_of(1) - 1;
    ASSERT_EQ((rec.hash_key + 1) & MASK, low & MASK);
    ASSERT_EQ(rec.hash_key >> 48, 1u);
    rec.tt_store_opponent(36, 46, 50, -50, 0);
    EXPECT_EQ(b.kind[0], 1);
    EXPECT_EQ(b.from[0], 36);
    rec.hash_key = key_of(1);
    EXPECT_EQ(probe_engine(), 0);
}

TEST_F(TTTest, ForgetEmptiesMatchingSlotsOfEitherKind) {
    const uint64_t key = rec.hash_key;
    rec.tt_store_engine(33, 44, -50, 50, 20);
    rec.tt_store_opponent(55, 66, 50, -50, 20);
    // An opponent-to-move slot of key - 1 lands in key's engine bucket with the same check word.
    rec.hash_key = key - 1;
    rec.tt_store_opponent(57, 67, 50, -50, 20);

    rec.tt->forget_engine(key);
    rec.hash_key = key;
    EXPECT_EQ(probe_engine(), 0);
    EXPECT_EQ(from, -1);             // nothing matched any more
    EXPECT_EQ(probe_opponent(), 1);  // its own bucket is untouched
    rec.hash_key = key - 1;
    EXPECT_EQ(probe_opponent(), 0);
    const TTBucket& b = rec.tt->buckets[key & MASK];
    const TTBucket empty{};
    EXPECT_EQ(std::memcmp(&b, &empty, sizeof b), 0);

    rec.tt->forget_opponent(key);
    rec.hash_key = key;
    from = -1;
    EXPECT_EQ(probe_opponent(), 0);
    EXPECT_EQ(from, -1);
}

TEST_F(TTTest, ClearZeroesEverything) {
    rec.tt_store_engine(33, 44, -50, 50, 20);
    rec.tt->clear();
    const TTBucket empty{};
    EXPECT_EQ(std::memcmp(&rec.tt->buckets[rec.hash_key & MASK], &empty, sizeof empty), 0);
    EXPECT_EQ(probe_engine(), 0);
}

// A clear with nothing stored since the last one has nothing to do; every other clear must undo all
// stores since the last, the first store after a clear included (three rounds catch a clear that
// works only once).
TEST_F(TTTest, EveryClearUndoesTheStoresSinceTheLastOne) {
    const TTBucket empty{};
    const auto empty_at = [&](uint64_t index) {
        return std::memcmp(&rec.tt->buckets[index & MASK], &empty, sizeof empty) == 0;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        rec.tt->clear();
        EXPECT_TRUE(empty_at(rec.hash_key));
        rec.tt_store_engine(33, 44, -50, 50, 20);
        rec.tt_store_opponent(35, 46, 50, -50, -20);
        ASSERT_FALSE(empty_at(rec.hash_key));
        ASSERT_FALSE(empty_at(rec.hash_key + 1));
        rec.tt->clear();
        EXPECT_TRUE(empty_at(rec.hash_key));
        EXPECT_TRUE(empty_at(rec.hash_key + 1));
        EXPECT_EQ(probe_engine(), 0);
        EXPECT_EQ(probe_opponent(), 0);
    }
}

TEST_F(TTTest, LearnProbe) {
    // The low 32 bits 0x9abcdef0 are negative as a signed int; the table index is their low 13 bits.
    const int32_t v = static_cast<int32_t>(0x9abcdef0u);
    const int i = 0x1ef0;
    rec.learn->learn_key[i] = v;
    rec.learn->learn_depth[i] = 6;
    rec.learn->learn_score[i] = -123;
    rec.learn->learn_from[i] = 35;
    rec.learn->learn_to[i] = 55;

    set_remaining(6);
    EXPECT_EQ(rec.learn_probe(score, from, to), 1);
    EXPECT_EQ(score, -123);
    EXPECT_EQ(from, 35);
    EXPECT_EQ(to, 55);

    set_remaining(7);  // learned too shallow
    score = from = to = -1;
    EXPECT_EQ(rec.learn_probe(score, from, to), 0);
    EXPECT_EQ(from, -1);

    set_remaining(6);
    rec.hash_key ^= 1ull << 20;  // same index, different key
    EXPECT_EQ(rec.learn_probe(score, from, to), 0);
    rec.learn->learn_key[i] = 0;
}

}  // namespace

// A size in MiB gives as many buckets as fit in it: the table falls short of the size asked for by
// less than one bucket, and says it has that size. Only the count is computed (no 64 GiB is taken).
TEST(TableSize, AllTheMebibytesAskedFor) {
    struct Case {
        uint64_t mebibytes, buckets;
    };
    const Case cases[] = {
        {1, 29127},           // 1048576 / 36 = 29127.1
        {3, 87381},           // 3 MiB less 12 bytes
        {16, 466033},         // a power of two would be 262144, 9 MiB
        {72, 2097152},        // engine-small's built-in size, exactly
        {287, 8359480},       // a power of two would be 4194304, 144 MiB
        {288, 8388608},       // engine's, exactly
        {512, 14913080},      // a power of two would be 8388608, 288 MiB
        {1000, 29127111},     // a power of two would be 16777216, 576 MiB
        {65536, 1908874353},  // the largest Hash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mebibytes);
        EXPECT_EQ(tt_buckets_for_mebibytes(c.mebibytes), c.buckets);
        TranspositionTable sized;  // no storage: only its size is asked
        sized.bucket_count = c.buckets;
        EXPECT_LE(sized.bytes(), c.mebibytes << 20);
        EXPECT_GT(sized.bytes() + sizeof(TTBucket), c.mebibytes << 20);
        EXPECT_EQ(sized.mebibytes(), c.mebibytes);
    }
    EXPECT_EQ(tt_buckets_for_mebibytes(0), 1u);
}

// The buckets of keys, for the tables of awkward sizes and the powers of two: both sides' buckets
// in range and apart (the opponent's one on, the first after the last); a power of two indexes by
// the key's low bits exactly as its mask did (the built-in sizes' searches stay as they were); any
// other count spreads random keys evenly over the whole table, never by the check word's bits (or
// positions sharing a bucket would share a check word too).
TEST(TableIndex, BothSidesInRangeApartAndSpread) {
    struct Case {
        const char* name;
        uint64_t buckets;
    };
    const Case cases[] = {
        {"1 bucket", 1},
        {"3 buckets", 3},
        {"1 MiB", tt_buckets_for_mebibytes(1)},
        {"3 MiB", tt_buckets_for_mebibytes(3)},
        {"1000 MiB", tt_buckets_for_mebibytes(1000)},
        {"65536 MiB", tt_buckets_for_mebibytes(65536)},
        {"engine-small", 2097152},
        {"engine", 8388608},
        {"2^30", uint64_t{1} << 30},
    };
    constexpr int BINS = 64;
    constexpr int KEYS = BINS * 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TranspositionTable table;  // no storage: only its indexing is asked
        table.bucket_count = c.buckets;
        table.mask = tt_index_mask(c.buckets);
        const bool power_of_two = (c.buckets & (c.buckets - 1)) == 0;
        const uint64_t mask = c.buckets - 1;
        // Fewer bins than buckets for the 3-bucket table: one bin per bucket there.
        const uint64_t bins = c.buckets < BINS ? c.buckets : BINS;
        std::vector<int> per_bin(bins, 0);
        uint64_t state = c.buckets;
        const auto random_key = [&state] {  // splitmix64
            uint64_t z = state += 0x9e37'79b9'7f4a'7c15ull;
            z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11ebull;
            return z ^ (z >> 31);
        };
        // Random keys, then the extremes: index bits all clear or all set, with either check word.
        const uint64_t extremes[] = {0, ~uint64_t{0}, 0xffffull << 48, ~uint64_t{0} >> 16};
        int faults = 0;
        for (int n = 0; n < KEYS + 4; ++n) {
            const uint64_t key = n < KEYS ? random_key() : extremes[n - KEYS];
            const uint64_t engine = table.engine_bucket(key);
            const uint64_t opponent = table.opponent_bucket(key);
            const bool ok = engine < c.buckets && opponent < c.buckets &&
                            opponent == (engine + 1) % c.buckets && (opponent != engine || c.buckets == 1) &&
                            table.engine_bucket(key ^ (0xffffull << 48)) == engine &&
                            (!power_of_two || (engine == (key & mask) && opponent == ((key + 1) & mask)));
            if (!ok && ++faults <= 3)
                ADD_FAILURE() << std::hex << "key " << key << ": engine " << engine << ", opponent "
                              << opponent;
            if (n < KEYS && engine < c.buckets)
                ++per_bin[static_cast<size_t>(static_cast<unsigned __int128>(engine) * bins / c.buckets)];
        }
        // Each bin holds a near-equal share of the buckets, so a near-equal share of the keys
        // (within 10 %, many standard deviations).
        const double expected = static_cast<double>(KEYS) / static_cast<double>(bins);
        for (uint64_t b = 0; b < bins; ++b)
            EXPECT_NEAR(per_bin[b], expected, expected * 0.1) << "bin " << b << " of " << bins;
    }
}

// A table taken afresh is empty; hashfull counts the used slots of the first 1000 buckets only,
// in permille; a failed allocation keeps the table as it was.
TEST(TableSize, FreshTablesAndHashfull) {
    TranspositionTable table(tt_buckets_for_mebibytes(1));
    ASSERT_NE(table.buckets, nullptr);
    EXPECT_EQ(table.mebibytes(), 1u);
    EXPECT_EQ(table.hashfull(), 0);
    for (int b = 0; b < 500; ++b) table.buckets[b].bound[b % 4] = 1;  // 500 of 4000 sampled slots
    for (uint64_t b = 1000; b < table.bucket_count; ++b) table.buckets[b].bound[0] = 2;  // not sampled
    EXPECT_EQ(table.hashfull(), 125);
    for (int b = 0; b < 1000; ++b)
        for (int i = 0; i < 4; ++i) table.buckets[b].bound[i] = 3;
    EXPECT_EQ(table.hashfull(), 1000);
    TTBucket* const before = table.buckets;
    // No machine lends this much: the request fails and nothing changes.
    EXPECT_FALSE(table.allocate(uint64_t{1} << 50));
    EXPECT_EQ(table.buckets, before);
    EXPECT_EQ(table.bucket_count, 29127u);
    EXPECT_EQ(table.hashfull(), 1000);
    // A new size starts empty.
    ASSERT_TRUE(table.allocate(1024));
    EXPECT_EQ(table.bucket_count, 1024u);
    EXPECT_EQ(table.hashfull(), 0);
}

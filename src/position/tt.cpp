// Compiled once per program: TT_BUCKETS is the only difference between engine and engine-small.
#include "position/tt.h"

#ifndef TT_BUCKETS
#error "TT_BUCKETS must be defined by the build"
#endif

static_assert((TT_BUCKETS & (TT_BUCKETS - 1)) == 0, "bucket count must be a power of two");

TTBucket tt[TT_BUCKETS];
const uint32_t tt_bucket_count = TT_BUCKETS;

namespace {
[[maybe_unused]] constexpr uint64_t TT_MASK = TT_BUCKETS - 1;
}  // namespace

// Temporary stand-ins until the transposition table lands.
int tt_probe_engine(int&, int&, int&) { return 0; }
int tt_probe_opponent(int&, int&, int&) { return 0; }
void tt_store_engine(int, int, int, int, int) {}
void tt_store_opponent(int, int, int, int, int) {}
void tt_clear() {}
void tt_forget_engine(uint64_t) {}
void tt_forget_opponent(uint64_t) {}
int learn_probe(int&, int&, int&) { return 0; }

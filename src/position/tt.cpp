// Compiled once per program: TT_BUCKETS is the only difference between engine and engine-small.
#include "position/tt.h"

#ifndef TT_BUCKETS
#error "TT_BUCKETS must be defined by the build"
#endif

static_assert((TT_BUCKETS & (TT_BUCKETS - 1)) == 0, "bucket count must be a power of two");

TTBucket tt[TT_BUCKETS];
const uint32_t tt_bucket_count = TT_BUCKETS;

namespace {
constexpr uint64_t TT_MASK = TT_BUCKETS - 1;
}  // namespace

// Compiled once per program: TT_BUCKETS, the table's compiled size, is the only difference between
// engine and engine-small.
#include "position/tt.h"

#ifndef TT_BUCKETS
#error "TT_BUCKETS must be defined by the build"
#endif

static_assert((TT_BUCKETS & (TT_BUCKETS - 1)) == 0, "bucket count must be a power of two");
static_assert(TT_BUCKETS != 8388608u || TT_BUCKETS * sizeof(TTBucket) == 288ull * 1024 * 1024,
              "engine: 288 MiB table");
static_assert(TT_BUCKETS != 2097152u || TT_BUCKETS * sizeof(TTBucket) == 72ull * 1024 * 1024,
              "engine-small: 72 MiB table");

const uint32_t tt_bucket_count = TT_BUCKETS;

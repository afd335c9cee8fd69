// Zeroing the big static tables without writing them.
#pragma once

#include <cstddef>
#include <cstdint>

// Zeroes [start, start + bytes), which must lie in zero-initialised static storage (or other
// private anonymous memory). The whole pages inside the range go back to the kernel, which hands
// out zero-filled pages on their next touch: far cheaper than writing zeros over hundreds of MiB a
// search made resident, and the memory is free until a search needs it again. The partial pages at
// the two ends, and the whole range when the kernel refuses, are written with zeros.
void zero_static_table(void* start, size_t bytes);

// Makes the pages of [start, start + bytes) resident by writing each one's first byte with its own
// value: the contents stay as they are, and the first search after a clear does not pay for the
// kernel's zero-filling of hundreds of MiB within its clock.
void touch_static_table(void* start, size_t bytes);

// Takes `bytes` of zero-filled private memory from the kernel, starting on a large-page boundary
// and advised for large pages (MADV_HUGEPAGE) where the kernel has them; nullptr when it cannot be
// had. give_back_pages returns such memory (the same size).
void* take_pages(uint64_t bytes);
void give_back_pages(void* start, uint64_t bytes);

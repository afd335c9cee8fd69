#include "position/pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

void zero_static_table(void* start, size_t bytes) {
    auto* const first = static_cast<unsigned char*>(start);
#ifdef MADV_DONTNEED
    const long queried = sysconf(_SC_PAGESIZE);
    const uintptr_t page = queried > 0 ? static_cast<uintptr_t>(queried) : 4096;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(first);
    const uintptr_t end = begin + bytes;
    const uintptr_t inner_begin = (begin + page - 1) & ~(page - 1);
    const uintptr_t inner_end = end & ~(page - 1);
    // When the kernel refuses (locked pages, for one), the zeros are written after all.
    if (inner_begin < inner_end &&
        madvise(reinterpret_cast<void*>(inner_begin), inner_end - inner_begin, MADV_DONTNEED) == 0) {
        std::memset(first, 0, inner_begin - begin);
        std::memset(reinterpret_cast<void*>(inner_end), 0, end - inner_end);
        return;
    }
#endif
    std::memset(first, 0, bytes);
}

void touch_static_table(void* start, size_t bytes) {
    const long queried = sysconf(_SC_PAGESIZE);
    const size_t page = queried > 0 ? static_cast<size_t>(queried) : 4096;
    volatile unsigned char* const first = static_cast<unsigned char*>(start);
    for (size_t at = 0; at < bytes; at += page) first[at] = first[at];
}

/*
 * Manages large zero-filled memory through the kernel, page by page. Tables are cleared by
 * dropping their whole pages and made resident again by touching them. Separate blocks are mapped
 * with room to spare, trimmed to a large-page boundary and later unmapped by the same rounded
 * size.
 */
#include "position/pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "position/types.h"

void zero_static_table(void* start, size_t bytes) {
    auto* const first = static_cast<unsigned char*>(start);
#ifdef MADV_DONTNEED
    const long queried = sysconf(_SC_PAGESIZE);
    const uintptr_t page = queried > 0 ? static_cast<uintptr_t>(queried) : 4096;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(first);
    const uintptr_t end = begin + bytes;
    // Rounds inwards to whole pages. With 4096-byte pages, 5000..20000 gives 8192..16384: two
    // pages are dropped, and 3192 bytes before and 3616 after are written.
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
    // Without volatile the compiler could drop the self-assignment below, and no page would be
    // touched.
    volatile unsigned char* const first = static_cast<unsigned char*>(start);
    for (size_t at = 0; at < bytes; at += page) first[at] = first[at];
}

namespace {

uint64_t whole_large_pages(uint64_t bytes) {
    return (bytes + LARGE_PAGE_BYTES - 1) / LARGE_PAGE_BYTES * LARGE_PAGE_BYTES;
}

}  // namespace

void* take_pages(uint64_t bytes) {
    const uint64_t mapped = whole_large_pages(bytes);
    // mmap promises only ordinary page alignment; one extra large page leaves room for an aligned
    // start with `mapped` bytes after it.
    void* const start =
        mmap(nullptr, mapped + LARGE_PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    // Keep the part that starts on a large-page boundary and give the rest back.
    const auto raw = reinterpret_cast<uintptr_t>(start);
    const uintptr_t aligned = (raw + LARGE_PAGE_BYTES - 1) & ~static_cast<uintptr_t>(LARGE_PAGE_BYTES - 1);
    if (aligned > raw) munmap(start, aligned - raw);
    const uintptr_t end = raw + mapped + LARGE_PAGE_BYTES;
    if (end > aligned + mapped) munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), mapped, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void give_back_pages(void* start, uint64_t bytes) {
    // Rounds as take_pages did, so the caller passes the size it asked for.
    if (start != nullptr) munmap(start, whole_large_pages(bytes));
}

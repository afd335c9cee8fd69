// Pages on POSIX systems: mmap, and madvise for large pages, populating and releasing.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "position/pages.h"
#include "position/pages_system.h"
#include "position/types.h"

size_t system_page_bytes() {
    const long queried = sysconf(_SC_PAGESIZE);
    // sysconf reports failure as -1. The fallback stays a power of two because pages.cpp masks
    // addresses with page - 1.
    return queried > 0 ? static_cast<size_t>(queried) : 4096;
}

bool populate_pages(unsigned char* start, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    for (;;) {
        if (madvise(start, bytes, MADV_POPULATE_WRITE) == 0) return true;
        // An interrupted or temporarily refused call is repeated over the whole range; any other
        // error ends the attempt.
        if (errno != EINTR && errno != EAGAIN) return false;
    }
#else
    (void)start;
    (void)bytes;
    // Without the advice at build time, PageWarmer::start falls back to touch_static_table on the
    // calling thread.
    return false;
#endif
}

bool release_pages(unsigned char* start, size_t bytes) {
#ifdef MADV_DONTNEED
    return madvise(start, bytes, MADV_DONTNEED) == 0;
#else
    (void)start;
    (void)bytes;
    return false;
#endif
}

void advise_large_pages(void* start, uint64_t bytes) {
#ifdef MADV_HUGEPAGE
    madvise(start, bytes, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

namespace {

uint64_t whole_large_pages(uint64_t bytes) {
    // Rounds up: one byte more than a large page gives two, and 0 stays 0.
    return (bytes + LARGE_PAGE_BYTES - 1) / LARGE_PAGE_BYTES * LARGE_PAGE_BYTES;
}

}  // namespace

void* take_pages(uint64_t bytes) {
    const uint64_t mapped = whole_large_pages(bytes);
    void* const start =
        mmap(nullptr, mapped + LARGE_PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    // Keep the part that starts on a large-page boundary and give the rest back.
    const auto raw = reinterpret_cast<uintptr_t>(start);
    // The spare large page guarantees a boundary with `mapped` bytes after it. With raw three
    // quarters into a large page, a quarter is unmapped in front and three quarters behind.
    const uintptr_t aligned = (raw + LARGE_PAGE_BYTES - 1) & ~static_cast<uintptr_t>(LARGE_PAGE_BYTES - 1);
    if (aligned > raw) munmap(start, aligned - raw);
    const uintptr_t end = raw + mapped + LARGE_PAGE_BYTES;
    if (end > aligned + mapped) munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
    advise_large_pages(reinterpret_cast<void*>(aligned), mapped);
    return reinterpret_cast<void*>(aligned);
}

void give_back_pages(void* start, uint64_t bytes) {
    // Repeats the rounding of take_pages, so the length matches the mapping it kept.
    if (start != nullptr) munmap(start, whole_large_pages(bytes));
}

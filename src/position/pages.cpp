#include "position/pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

#include "position/types.h"

namespace {

// A warmer's work between two looks at its stop flag: two large pages, a few milliseconds.
constexpr size_t WARM_CHUNK_BYTES = 2 * LARGE_PAGE_BYTES;

size_t page_bytes() {
    const long queried = sysconf(_SC_PAGESIZE);
    return queried > 0 ? static_cast<size_t>(queried) : 4096;
}

// Faults the pages of [start, start + bytes) in for writing, their contents unchanged (start on a
// page boundary). 0 when done, else the kernel's error (EINVAL from a kernel without the advice).
int populate(unsigned char* start, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    for (;;) {
        if (madvise(start, bytes, MADV_POPULATE_WRITE) == 0) return 0;
        if (errno != EINTR && errno != EAGAIN) return errno;
    }
#else
    (void)start;
    (void)bytes;
    return EINVAL;
#endif
}

}  // namespace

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
    const size_t page = page_bytes();
    volatile unsigned char* const first = static_cast<unsigned char*>(start);
    for (size_t at = 0; at < bytes; at += page) first[at] = first[at];
}

namespace {

void warm(PageWarmer& warmer) {
    const size_t bytes = warmer.range_bytes;
    for (size_t at = 0; at < bytes; at += WARM_CHUNK_BYTES) {
        if (warmer.paused.load(std::memory_order_relaxed)) {
            std::unique_lock<std::mutex> hold(warmer.lock);
            warmer.wake.wait(hold, [&warmer] {
                return !warmer.paused.load(std::memory_order_relaxed) ||
                       warmer.stopping.load(std::memory_order_relaxed);
            });
        }
        if (warmer.stopping.load(std::memory_order_relaxed)) break;
        // Out of memory, say: the rest of the pages come at their first touch, as they always did.
        if (populate(warmer.range + at, std::min(WARM_CHUNK_BYTES, bytes - at)) != 0) break;
    }
    // Told under the lock: once it is released the warmer may be destroyed, and this thread
    // touches it no more.
    const std::lock_guard<std::mutex> hold(warmer.lock);
    warmer.busy = false;
    warmer.wake.notify_all();
}

}  // namespace

void PageWarmer::start(void* start, size_t bytes) {
    stop();
    if (bytes == 0) return;
    // Whole pages, from the one the range starts in (its bytes before the range stay as they are).
    const size_t page = page_bytes();
    auto* const first = static_cast<unsigned char*>(start);
    auto* const first_page =
        reinterpret_cast<unsigned char*>(reinterpret_cast<uintptr_t>(first) & ~(page - 1));
    const size_t span = bytes + static_cast<size_t>(first - first_page);
    // The first page here and now: a kernel that refuses the advice says so at once.
    if (populate(first_page, std::min(page, span)) != 0) {
        touch_static_table(start, bytes);
        return;
    }
    if (span <= page) return;
    range = first_page + page;
    range_bytes = span - page;
    {
        const std::lock_guard<std::mutex> hold(lock);
        stopping.store(false, std::memory_order_relaxed);
        busy = true;
    }
    try {
        std::thread(warm, std::ref(*this)).detach();
    } catch (const std::system_error&) {
        warm(*this);  // no thread to be had: the caller waits, as it always did
    }
}

void PageWarmer::wait() {
    std::unique_lock<std::mutex> hold(lock);
    wake.wait(hold, [this] { return !busy; });
}

void PageWarmer::stop() {
    {
        const std::lock_guard<std::mutex> hold(lock);
        stopping.store(true, std::memory_order_relaxed);
    }
    wake.notify_all();
    wait();
}

void PageWarmer::pause() { paused.store(true, std::memory_order_relaxed); }

void PageWarmer::resume() {
    {
        const std::lock_guard<std::mutex> hold(lock);
        paused.store(false, std::memory_order_relaxed);
    }
    wake.notify_all();
}

namespace {

uint64_t whole_large_pages(uint64_t bytes) {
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
    if (start != nullptr) munmap(start, whole_large_pages(bytes));
}

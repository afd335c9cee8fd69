#include "position/pages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

#include "position/pages_system.h"
#include "position/types.h"

namespace {

// A warmer's work between two looks at its stop flag: two large pages, a few milliseconds.
constexpr size_t WARM_CHUNK_BYTES = 2 * LARGE_PAGE_BYTES;

}  // namespace

void zero_static_table(void* start, size_t bytes) {
    auto* const first = static_cast<unsigned char*>(start);
    const uintptr_t page = system_page_bytes();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(first);
    const uintptr_t end = begin + bytes;
    const uintptr_t inner_begin = (begin + page - 1) & ~(page - 1);
    const uintptr_t inner_end = end & ~(page - 1);
    // When the system refuses (locked pages, for one), the zeros are written after all.
    if (inner_begin < inner_end &&
        release_pages(reinterpret_cast<unsigned char*>(inner_begin), inner_end - inner_begin)) {
        std::memset(first, 0, inner_begin - begin);
        std::memset(reinterpret_cast<void*>(inner_end), 0, end - inner_end);
        return;
    }
    std::memset(first, 0, bytes);
}

void touch_static_table(void* start, size_t bytes) {
    const size_t page = system_page_bytes();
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
        if (!populate_pages(warmer.range + at, std::min(WARM_CHUNK_BYTES, bytes - at))) break;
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
    const size_t page = system_page_bytes();
    auto* const first = static_cast<unsigned char*>(start);
    auto* const first_page =
        reinterpret_cast<unsigned char*>(reinterpret_cast<uintptr_t>(first) & ~(page - 1));
    const size_t span = bytes + static_cast<size_t>(first - first_page);
    // The first page here and now: a kernel that refuses the advice says so at once.
    if (!populate_pages(first_page, std::min(page, span))) {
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

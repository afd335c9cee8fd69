// Zeroing the big static tables without writing them, and making them resident in the background.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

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

// Makes a range of memory resident on a thread of its own: the kernel faults its pages in for
// writing (MADV_POPULATE_WRITE) without changing a byte of them, so a conversation answers at once
// while hundreds of MiB are handed out, and searches may read and write the range meanwhile: what
// they find and store is theirs, whichever of the two touches a page first. One range at a time;
// it must stay mapped until stop() or wait() returns (the table owning the warmer stops it before
// clearing or unmapping the range).
//
// The thread is detached and touches nothing but the range and this record: a process ending by
// exit() destroys neither its tables nor their warmers and need not wait for it, and a joinable
// thread left ended but unjoined would count as leaked. Its state lives here, not on the heap, for
// the same reason: a record inside pages taken from the kernel is no root the leak checker scans.
struct PageWarmer {
    PageWarmer() = default;
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;
    ~PageWarmer() { stop(); }

    // Stops the range under way, then starts on [start, start + bytes). Where the kernel refuses
    // to populate pages (before Linux 5.14) or no thread can be had, makes the range resident here
    // and now instead, as touch_static_table does.
    void start(void* start, size_t bytes);
    // Returns once the range under way (if any) is resident, or once the kernel gave up on it (a
    // paused warmer: only after resume()).
    void wait();
    // Ends the range under way early: returns within a few MiB of its work, and its thread touches
    // the range no more.
    void stop();
    // Holds the work back (after the chunk under way, a few MiB) until resume(), without waiting;
    // holds the next range back too when none is under way.
    void pause();
    void resume();

    // The whole pages the thread makes resident, set before it starts.
    unsigned char* range = nullptr;
    size_t range_bytes = 0;
    // Set under the lock, read without it between chunks.
    std::atomic<bool> stopping{false};
    std::atomic<bool> paused{false};
    std::mutex lock;
    std::condition_variable wake;  // the thread paused or done, or one of the flags changed
    bool busy = false;             // under lock: a thread is at work on the range
};

// Takes `bytes` of zero-filled private memory from the kernel, starting on a large-page boundary
// and advised for large pages (MADV_HUGEPAGE) where the kernel has them; nullptr when it cannot be
// had. give_back_pages returns such memory (the same size).
void* take_pages(uint64_t bytes);
void give_back_pages(void* start, uint64_t bytes);

// Large pages for [start, start + bytes) where the system can give them to memory already taken
// (MADV_HUGEPAGE on Linux; nothing on Windows, whose large pages come only with the allocation).
// Only a hint: without them everything works as before.
void advise_large_pages(void* start, uint64_t bytes);

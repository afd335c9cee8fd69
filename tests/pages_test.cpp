// Zeroing static tables by handing their pages back to the kernel, and the big tables cleared so;
// making ranges resident in the background, and the big tables made resident so.
#include "position/pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/position.h"
#include "position/shared_cell.h"
#include "position/tt.h"
#include "position/types.h"
#include "search/shared.h"

namespace {

// The big tables at the program's sizes (the build's transposition table, the ordering tables),
// written through a move generator's record: no game needed.
MoveGen& big_tables_record() {
    static SharedTables tables;
    static MoveGen record;
    record.tt = &tables.tt;
    record.learn = &tables.learn;
    record.ordering = tables.ordering;
    return record;
}
MoveGen& rec = big_tables_record();

constexpr unsigned char FILL = 0xa5;
constexpr size_t BUFFER_BYTES = 1u << 20;
alignas(1u << 16) unsigned char buffer[BUFFER_BYTES];

size_t page_bytes() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// Resident pages among those wholly inside [start, start + bytes).
size_t resident_pages(const void* start, size_t bytes) {
    const size_t page = page_bytes();
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
    if (begin >= end) return 0;
    std::vector<unsigned char> flags((end - begin) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, flags.data()) != 0) return SIZE_MAX;
    size_t count = 0;
    for (unsigned char f : flags) count += f & 1;
    return count;
}

// Pages wholly inside [start, start + bytes).
size_t whole_pages(const void* start, size_t bytes) {
    const size_t page = page_bytes();
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
    return begin < end ? (end - begin) / page : 0;
}

// Every byte of [from, to) of the buffer equals value; reports the first that does not.
::testing::AssertionResult bytes_are(size_t from, size_t to, unsigned char value) {
    for (size_t i = from; i < to; ++i)
        if (buffer[i] != value)
            return ::testing::AssertionFailure() << "byte " << i << " is " << int(buffer[i]);
    return ::testing::AssertionSuccess();
}

// Only the range reads as zero afterwards, whether it starts, ends or lies wholly inside a page.
TEST(ZeroStaticTable, ZeroesExactlyTheRange) {
    const size_t p = page_bytes();
    struct Case {
        size_t offset, bytes;
    };
    const Case cases[] = {
        {0, 4 * p},          // whole pages
        {100, 3 * p},        // both ends inside pages
        {p, 3 * p + 5},      // aligned start, partial last page
        {p - 7, 2 * p + 7},  // partial first page, aligned end
        {p - 1, 2},          // across one page boundary, no whole page
        {10, 20},            // inside one page
        {3 * p, 0},          // nothing
        {0, BUFFER_BYTES},   // the whole buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " bytes " << c.bytes);
        std::memset(buffer, FILL, sizeof buffer);
        zero_static_table(buffer + c.offset, c.bytes);
        EXPECT_TRUE(bytes_are(0, c.offset, FILL));
        EXPECT_TRUE(bytes_are(c.offset, c.offset + c.bytes, 0));
        EXPECT_TRUE(bytes_are(c.offset + c.bytes, BUFFER_BYTES, FILL));
    }
}

// The whole pages are given back rather than written: none of them stays resident.
TEST(ZeroStaticTable, HandsWholePagesBack) {
    const size_t p = page_bytes();
    std::memset(buffer, FILL, sizeof buffer);
    ASSERT_EQ(resident_pages(buffer, 8 * p), 8u);
    zero_static_table(buffer + 1, 8 * p - 2);
    EXPECT_EQ(resident_pages(buffer + p, 6 * p), 0u);
    EXPECT_TRUE(bytes_are(1, 8 * p - 1, 0));
    EXPECT_TRUE(bytes_are(0, 1, FILL));
    EXPECT_TRUE(bytes_are(8 * p - 1, 8 * p, FILL));
}

// A locked page cannot be given back; the range is written with zeros instead.
TEST(ZeroStaticTable, WritesZerosWhereTheKernelRefuses) {
    const size_t p = page_bytes();
    std::memset(buffer, FILL, sizeof buffer);
    if (mlock(buffer + 2 * p, p) != 0) GTEST_SKIP() << "no page can be locked here (RLIMIT_MEMLOCK)";
    zero_static_table(buffer, 4 * p);
    munlock(buffer + 2 * p, p);
    EXPECT_TRUE(bytes_are(0, 4 * p, 0));
    EXPECT_TRUE(bytes_are(4 * p, BUFFER_BYTES, FILL));
}

// The big tables as a search leaves them (every page written), cleared: no page of them stays
// resident and every byte reads as zero. A clear while the table's warmer is still at work stops
// it first (else it would hand the given-back pages out again); a touch after a clear makes the
// whole table resident again, zeros and all.
TEST(ZeroStaticTable, BigTablesClearWhole) {
    struct Case {
        const char* name;
        void* start;
        size_t bytes;
        std::function<void()> write;  // one write through the program's own path
        std::function<void()> clear;
        std::function<void()> touch;  // what a conversation start calls
        std::function<void()> wait;   // until the touch's warmer is done
    };
    const Case cases[] = {
        {"transposition table", rec.tt->buckets, static_cast<size_t>(rec.tt->bytes()),
         [] {
             rec.search_aborted = SearchAborted::Running;
             rec.hash_key = 0x1234'5678'9abc'def0ull;
             rec.ply = 3;
             rec.iteration_depth = 9;
             rec.tt_store_engine(33, 44, -50, 50, 20);
         },
         [] { rec.tt->clear(); }, [] { rec.tt->touch(); }, [] { rec.tt->warmer.wait(); }},
        {"engine history", rec.ordering->engine_history, sizeof rec.ordering->engine_history,
         [] {
             rec.ply = 4;
             rec.iteration_depth = 7;
             rec.moved_piece[3] = OPPONENT_KNIGHT;
             rec.moved_to[3] = 73;
             rec.reward_quiet_move(Side::Engine, ENGINE_KNIGHT, 46);
         },
         [] { rec.ordering->clear(); }, [] { rec.ordering->touch(); }, [] { rec.ordering->warmer.wait(); }},
        {"opponent history", rec.ordering->opponent_history, sizeof rec.ordering->opponent_history,
         [] {
             rec.ply = 4;
             rec.iteration_depth = 7;
             rec.moved_piece[3] = ENGINE_BISHOP;
             rec.moved_to[3] = 55;
             rec.penalise_quiet_move(Side::Opponent, OPPONENT_ROOK, 64);
         },
         [] { rec.ordering->clear(); }, [] { rec.ordering->touch(); }, [] { rec.ordering->warmer.wait(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(c.start, FILL, c.bytes);
        c.touch();
        c.wait();
        c.write();
        c.clear();
        EXPECT_EQ(resident_pages(c.start, c.bytes), 0u);  // before reading maps the zero page
        // Cleared while its warmer is at work: given back all the same, and left so.
        c.touch();
        c.write();
        c.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(resident_pages(c.start, c.bytes), 0u);
        // A touch skips tables it already made resident, but never one a clear has given back.
        c.touch();
        c.wait();
        EXPECT_EQ(resident_pages(c.start, c.bytes), whole_pages(c.start, c.bytes));
        const auto* bytes = static_cast<const unsigned char*>(c.start);
        size_t first_set = c.bytes;
        for (size_t i = 0; i < c.bytes && first_set == c.bytes; ++i)
            if (bytes[i] != 0) first_set = i;
        EXPECT_EQ(first_set, c.bytes) << "a byte is still set";
    }
}

// Fresh private memory of `bytes` on small pages (so that making it resident takes a while), or
// nullptr.
unsigned char* fresh_small_pages(size_t bytes) {
    void* const start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    madvise(start, bytes, MADV_NOHUGEPAGE);
    return static_cast<unsigned char*>(start);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A range made resident whatever its alignment, the pages around it left alone, and not one byte
// changed: neither those written before the warmer started nor those written (as a search writes,
// through shared_store) while it works, in the order opposite to its own.
TEST(PageWarmer, MakesTheRangeResidentChangingNoByte) {
    const size_t p = page_bytes();
    constexpr size_t PAGES = 4096;  // 16 MiB of 4 KiB pages, several chunks of the warmer's
    unsigned char* const memory = fresh_small_pages(PAGES * p);
    ASSERT_NE(memory, nullptr);
    struct Case {
        size_t offset, bytes;
    };
    const Case cases[] = {
        {0, PAGES * p},              // the whole mapping
        {p + 100, (PAGES - 3) * p},  // starting inside a page, ending inside one
        {5 * p + 7, 30},             // inside one page
        {9 * p, 0},                  // nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " bytes " << c.bytes);
        zero_static_table(memory, PAGES * p);
        ASSERT_EQ(resident_pages(memory, PAGES * p), 0u);
        for (size_t page = 0; page < PAGES; page += 7)
            memory[page * p + 3] = static_cast<unsigned char>(page);
        const size_t written_before = resident_pages(memory, PAGES * p);
        PageWarmer warmer;
        warmer.start(memory + c.offset, c.bytes);
        for (size_t page = PAGES; page-- > 0;)
            if (page % 7 == 3) shared_store(memory[page * p + 5], static_cast<unsigned char>(page ^ 0x5a));
        warmer.wait();

        // Resident: the pages the range lies in, and those written.
        const size_t first_page = c.offset / p;
        const size_t end_page = c.bytes == 0 ? first_page : (c.offset + c.bytes + p - 1) / p;
        size_t written_outside = 0;
        for (size_t page = 0; page < PAGES; ++page) {
            const bool inside = page >= first_page && page < end_page;
            if (!inside && (page % 7 == 0 || page % 7 == 3)) ++written_outside;
            if (inside) {
                EXPECT_EQ(resident_pages(memory + page * p, p), 1u) << "page " << page;
            }
        }
        EXPECT_EQ(resident_pages(memory, PAGES * p), end_page - first_page + written_outside);
        EXPECT_GT(written_before, 0u);
        for (size_t page = 0; page < PAGES; ++page)
            for (size_t at = 0; at < p; ++at) {
                const unsigned char want = at == 3 && page % 7 == 0 ? static_cast<unsigned char>(page)
                                           : at == 5 && page % 7 == 3
                                               ? static_cast<unsigned char>(page ^ 0x5a)
                                               : 0;
                if (memory[page * p + at] != want) {
                    ADD_FAILURE() << "page " << page << " byte " << at << " is "
                                  << int(memory[page * p + at]);
                    page = PAGES;
                    break;
                }
            }
    }
    munmap(memory, PAGES * p);
}

// Paused (as a search pauses it), a warmer holds back from its next chunk on until resumed, then
// finishes; a range started while it is paused waits too, and a stop ends a paused warmer at once.
TEST(PageWarmer, PausedItHoldsBackUntilResumed) {
    const size_t p = page_bytes();
    const size_t bytes = size_t{64} << 20;
    const size_t one_chunk = 2 * LARGE_PAGE_BYTES / p;  // a chunk under way when the pause came
    unsigned char* const memory = fresh_small_pages(bytes);
    ASSERT_NE(memory, nullptr);
    PageWarmer warmer;

    warmer.start(memory, bytes);
    warmer.pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const size_t at_pause = resident_pages(memory, bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(resident_pages(memory, bytes), at_pause + one_chunk);
    EXPECT_LT(resident_pages(memory, bytes), bytes / p);
    warmer.resume();
    warmer.wait();
    EXPECT_EQ(resident_pages(memory, bytes), bytes / p);

    zero_static_table(memory, bytes);
    warmer.pause();
    warmer.start(memory, bytes);  // its first page only, here and now
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(resident_pages(memory, bytes), 1u);
    const auto stopping = std::chrono::steady_clock::now();
    warmer.stop();
    EXPECT_LT(seconds_since(stopping), 0.5);
    warmer.resume();
    EXPECT_LE(resident_pages(memory, bytes), 1u);
    munmap(memory, bytes);
}

// Stopped, a warmer ends within a moment, long before its range is done, and touches the range no
// more: memory mapped afresh where the range was stays as it is. The transposition table stops its
// own so when it takes a new size (or is cleared, above).
TEST(PageWarmer, StoppedItTouchesTheRangeNoMore) {
    const size_t p = page_bytes();
    const size_t bytes = size_t{256} << 20;
    // The range unmapped, then mapped afresh at the same place: none of its pages resident, a
    // moment later.
    const auto stays_untouched = [&](void* start, size_t length) {
        munmap(start, length);
        void* const again = mmap(start, length, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (again != start) return ::testing::AssertionSuccess() << "(the place was taken)";
        madvise(again, length, MADV_NOHUGEPAGE);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const size_t resident = resident_pages(again, length);
        munmap(again, length);
        if (resident == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << resident << " pages made resident after the range went";
    };

    unsigned char* const memory = fresh_small_pages(bytes);
    ASSERT_NE(memory, nullptr);
    PageWarmer warmer;
    warmer.start(memory, bytes);
    const auto stopping = std::chrono::steady_clock::now();
    warmer.stop();
    EXPECT_LT(seconds_since(stopping), 0.5);
    EXPECT_LT(resident_pages(memory, bytes), bytes / p / 2);
    EXPECT_TRUE(stays_untouched(memory, bytes));

    TranspositionTable table(bytes / sizeof(TTBucket));
    ASSERT_NE(table.buckets, nullptr);
    madvise(table.buckets, table.bytes(), MADV_NOHUGEPAGE);
    table.touch();
    void* const old = table.buckets;
    const size_t old_bytes = static_cast<size_t>(table.bytes());
    ASSERT_TRUE(table.allocate(1000));
    EXPECT_TRUE(stays_untouched(old, old_bytes));
}

}  // namespace

// Zeroing static tables by handing their pages back to the kernel, and the big tables cleared so.
#include "position/pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "movegen/movestack.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/position.h"
#include "position/tt.h"
#include "position/types.h"
#include "support/record.h"

namespace {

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
// resident and every byte reads as zero.
TEST(ZeroStaticTable, BigTablesClearWhole) {
    struct Case {
        const char* name;
        void* start;
        size_t bytes;
        std::function<void()> write;  // one write through the program's own path
        std::function<void()> clear;
        std::function<void()> touch;  // what a conversation start calls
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
         [] { rec.tt->clear(); }, [] { rec.tt->touch(); }},
        {"engine history", rec.ordering->engine_history, sizeof rec.ordering->engine_history,
         [] {
             rec.ply = 4;
             rec.iteration_depth = 7;
             rec.moved_piece[3] = OPPONENT_KNIGHT;
             rec.moved_to[3] = 73;
             rec.reward_quiet_move(Side::Engine, ENGINE_KNIGHT, 46);
         },
         [] { rec.ordering->clear(); }, [] { rec.ordering->touch(); }},
        {"opponent history", rec.ordering->opponent_history, sizeof rec.ordering->opponent_history,
         [] {
             rec.ply = 4;
             rec.iteration_depth = 7;
             rec.moved_piece[3] = ENGINE_BISHOP;
             rec.moved_to[3] = 55;
             rec.penalise_quiet_move(Side::Opponent, OPPONENT_ROOK, 64);
         },
         [] { rec.ordering->clear(); }, [] { rec.ordering->touch(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(c.start, FILL, c.bytes);
        c.touch();
        c.write();
        c.clear();
        EXPECT_EQ(resident_pages(c.start, c.bytes), 0u);  // before reading maps the zero page
        // A touch skips tables it already made resident, but never one a clear has given back.
        c.touch();
        EXPECT_EQ(resident_pages(c.start, c.bytes), whole_pages(c.start, c.bytes));
        const auto* bytes = static_cast<const unsigned char*>(c.start);
        size_t first_set = c.bytes;
        for (size_t i = 0; i < c.bytes && first_set == c.bytes; ++i)
            if (bytes[i] != 0) first_set = i;
        EXPECT_EQ(first_set, c.bytes) << "a byte is still set";
    }
}

}  // namespace

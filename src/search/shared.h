// The tables every search thread of the program shares: the transposition table, the learned
// positions and the move-ordering histories. One set per program; each thread's record points at
// it.
#pragma once

#include <cstdint>

#include "movegen/movestack.h"
#include "position/learn_table.h"
#include "position/tt.h"

struct SearchThread;

struct SharedTables {
    TranspositionTable tt;
    LearnTable learn;
    OrderingTables* ordering = nullptr;

    // Takes a table of `tt_buckets` buckets and zeroed histories; throws
    // std::bad_alloc when the memory cannot be had.
    explicit SharedTables(uint64_t tt_buckets = tt_bucket_count);
    SharedTables(const SharedTables&) = delete;
    SharedTables& operator=(const SharedTables&) = delete;
    ~SharedTables();

    // Points the record at these tables.
    void attach(SearchThread& record);
};

// Records of one floor for that floor's unit tests: a Position, MoveGen, Evaluator or SearchThread
// instead of the whole program's game, so that a test of a knight move builds a few kilobytes.
#pragma once

#include <cstdint>
#include <memory>

#include "movegen/movegen.h"
#include "position/position.h"

// Transposition-table buckets of the tests' shared tables: 4096 (144 KB), plenty for the shallow
// searches of a unit test and nothing to clear.
constexpr uint64_t SMALL_TT_BUCKETS = 4096;

// Points the record at the test program's shared tables (a small transposition table, the learn
// table and, from the move generator up, the move-ordering tables), made on first use.
void attach_small_tables(Position& record);
void attach_small_tables(MoveGen& record);

// The test program's one record of type Record, on the heap (an Evaluator carries 24 MiB of
// caches), made on first use and pointing at the shared tables.
template <class Record>
Record& floor_record() {
    static const std::unique_ptr<Record> record = [] {
        auto made = std::make_unique<Record>();
        attach_small_tables(*made);
        return made;
    }();
    return *record;
}

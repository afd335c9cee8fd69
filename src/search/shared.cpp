/*
 * Owns the tables that search threads reach through plain pointers, so the set must outlive their
 * use of it.
 */
#include "search/shared.h"

#include <new>

#include "position/pages.h"
#include "search/search_thread.h"

namespace {

void give_back(OrderingTables* tables) {
    // Destroyed first: its warmer stops before the pages go.
    tables->~OrderingTables();
    give_back_pages(tables, sizeof(OrderingTables));
}

}  // namespace

SharedTables::SharedTables(uint64_t tt_buckets) {
    ordering = take_ordering_tables();
    if (ordering == nullptr || !tt.allocate(tt_buckets)) {
        // The destructor does not run when the constructor throws, so histories already taken must
        // be given back here.
        if (ordering != nullptr) give_back(ordering);
        throw std::bad_alloc();
    }
}

SharedTables::~SharedTables() { give_back(ordering); }

void SharedTables::attach(SearchThread& record) {
    record.tt = &tt;
    record.learn = &learn;
    record.ordering = ordering;
}

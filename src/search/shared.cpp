/*
 * Acquires and frees the tables that attached search records only borrow by pointer, so the set
 * must outlive their use.
 */
#include "search/shared.h"

#include <new>

#include "position/pages.h"
#include "search/search_thread.h"

SharedTables::SharedTables(uint64_t tt_buckets) {
    ordering = take_ordering_tables();
    if (ordering == nullptr || !tt.allocate(tt_buckets)) {
        // A throwing constructor never reaches the destructor, so histories already taken go back
        // here.
        if (ordering != nullptr) give_back_pages(ordering, sizeof(OrderingTables));
        throw std::bad_alloc();
    }
}

SharedTables::~SharedTables() { give_back_pages(ordering, sizeof(OrderingTables)); }

void SharedTables::attach(SearchThread& record) {
    record.tt = &tt;
    record.learn = &learn;
    record.ordering = ordering;
}

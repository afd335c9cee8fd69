/*
 * Builds one SharedTables per process on first use and points records at it, so attached records
 * see each other's entries.
 */
#include "support/floor_record.h"

#include "search/shared.h"

namespace {

SharedTables& small_tables() {
    static const std::unique_ptr<SharedTables> tables = std::make_unique<SharedTables>(SMALL_TT_BUCKETS);
    return *tables;
}

}  // namespace

void attach_small_tables(Position& record) {
    record.tt = &small_tables().tt;
    record.learn = &small_tables().learn;
}

void attach_small_tables(MoveGen& record) {
    // The cast selects the Position overload; without it this function would call itself
    // endlessly.
    attach_small_tables(static_cast<Position&>(record));
    record.ordering = small_tables().ordering;
}

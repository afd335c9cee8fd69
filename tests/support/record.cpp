/*
 * Builds the shared Game on the heap at the first call.
 */
#include "support/record.h"

#include <memory>

Game& test_record() {
    static const auto record = std::make_unique<Game>();
    return *record;
}

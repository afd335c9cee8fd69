// A test fixture on a record of one floor (support/floor_record.h): the tests name it rec, as they
// would the game's.
#pragma once

#include <gtest/gtest.h>

#include "support/floor_record.h"

template <class Record>
class FloorTest : public ::testing::Test {
   protected:
    Record& rec = floor_record<Record>();
};

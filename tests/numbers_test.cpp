// The one reader of numbers in the input: the value it gives for text of any size and sign, where
// it stops, and that text without a number leaves the value alone.
#include "control/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct Reading {
    const char* name;
    const char* text;
    long long lo, hi;
    bool read;
    long long value;  // expected when read
    int stop;         // index in text where reading stopped, when read
};

constexpr long long MIN = LLONG_MIN, MAX = LLONG_MAX;

const Reading CASES[] = {
    {"plain", "42", -100, 100, true, 42, 2},
    {"blanks_and_sign", " \t-7 5", -100, 100, true, -7, 4},
    {"plus_sign", "+5x", -100, 100, true, 5, 2},
    {"zeros_before_digits", "000000000000000000000000012", 0, 100, true, 12, 27},
    // Beyond the caller's bounds: saturates at the nearer one.
    {"above_bound", "101", -100, 100, true, 100, 3},
    {"below_bound", "-101", -100, 100, true, -100, 4},
    {"negative_under_zero_floor", "-1", 0, 10, true, 0, 2},
    // Beyond any integer type: still the bound, and every digit is consumed.
    {"twenty_digits", "99999999999999999999 1", -100, 100, true, 100, 20},
    {"minus_twenty_digits", "-99999999999999999999", -100, 100, true, -100, 21},
    {"hundred_digits",
     "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
     MIN, MAX, true, MAX, 100},
    // The edges of long long itself, with the widest bounds.
    {"long_long_max", "9223372036854775807", MIN, MAX, true, MAX, 19},
    {"long_long_max_plus_one", "9223372036854775808", MIN, MAX, true, MAX, 19},
    {"long_long_min", "-9223372036854775808", MIN, MAX, true, MIN, 20},
    {"long_long_min_minus_one", "-9223372036854775809", MIN, MAX, true, MIN, 20},
    {"int_max_plus_one_kept_wide", "2147483648", MIN, MAX, true, 2147483648LL, 10},
    // No number: nothing read.
    {"empty", "", -100, 100, false, 0, 0},
    {"sign_only", "-", -100, 100, false, 0, 0},
    {"sign_then_blank", "- 5", -100, 100, false, 0, 0},
    {"word", "abc", -100, 100, false, 0, 0},
    {"two_signs", "+-5", -100, 100, false, 0, 0},
};

class ReadClampedNumber : public ::testing::TestWithParam<Reading> {};

TEST_P(ReadClampedNumber, SaturatesAtTheBoundsAndStopsAfterTheDigits) {
    const Reading& c = GetParam();
    constexpr long long UNTOUCHED = 123456789;
    long long value = UNTOUCHED;
    const char* end = nullptr;
    ASSERT_EQ(read_clamped_number(c.text, c.lo, c.hi, value, &end), c.read);
    if (c.read) {
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(end - c.text, c.stop);
    } else {
        EXPECT_EQ(value, UNTOUCHED);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadClampedNumber, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Parses an optionally signed decimal by building an unsigned magnitude that sticks at a cap, then
 * applies the sign and clamps to the caller's bounds.
 */
#include "control/numbers.h"

#include <cctype>

namespace {

// Magnitudes beyond this are all "too large" for any bound a caller can name.
constexpr unsigned long long MAGNITUDE_CAP = 1ull << 63;

}  // namespace

bool read_clamped_number(const char* text, long long lo, long long hi, long long& value, const char** end) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    unsigned long long magnitude = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        // The test precedes the multiplication, so the product cannot wrap. Once at the cap the
        // magnitude stays there, while the loop still consumes the remaining digits for *end.
        magnitude = magnitude > (MAGNITUDE_CAP - digit) / 10 ? MAGNITUDE_CAP : magnitude * 10 + digit;
    }
    long long result;
    if (negative)
        result = magnitude >= MAGNITUDE_CAP ? lo : -static_cast<long long>(magnitude);
    else
        result = magnitude >= MAGNITUDE_CAP ? hi : static_cast<long long>(magnitude);
    value = result < lo ? lo : result > hi ? hi : result;
    if (end != nullptr) *end = p;
    return true;
}

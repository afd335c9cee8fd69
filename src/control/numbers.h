// Numbers read from input lines. Every number the engine reads, whatever the protocol, goes
// through here, so a huge, tiny or signed value is handled the same way everywhere: it saturates
// at the bounds the caller names, and the caller never computes with more than it can hold.
#pragma once

// Reads a decimal integer at text (leading blanks and one sign allowed) and stores it in value,
// saturated to [lo, hi]. Sets *end (when given) just past the digits. Returns false, leaving value
// untouched, when text does not start with a number.
bool read_clamped_number(const char* text, long long lo, long long hi, long long& value,
                         const char** end = nullptr);

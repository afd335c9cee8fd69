// Standard input as the operating system hands it over: the one place where the line reader
// (input.cpp) meets the system. Each system has its form in a file of its own (input_posix.cpp,
// input_windows.cpp); everything that makes lines out of the bytes is shared.
#pragma once

// Where the line reader takes its bytes from.
struct InputSource {
    // Reads up to `capacity` bytes into buf, waiting until some are there. Returns how many, 0 at
    // the end of input (or on an error, which ends it too).
    int (*read)(char* buf, int capacity);
    // True when read would return without waiting: input is there, or its end, or an error. A
    // source that hands over whole lines only (a console) is ready only once a line is complete.
    bool (*ready)();
};

// This system's standard input.
int read_standard_input(char* buf, int capacity);
bool standard_input_ready();

// Test seam: the reader takes its bytes from `source` from now on, and forgets what it buffered.
void use_input_source(const InputSource& source);

#include "control/control.h"

#include <chrono>

double elapsed_seconds;
int last_tick_ms;

int clock_ms() {
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count());
}

// Temporary stand-in until input polling lands: the search is never interrupted.
void poll_input() {}

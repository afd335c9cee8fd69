// The fixed-depth benchmark shared by build/engine-bench and "tessaline bench": a fixed list of
// positions searched from cleared tables. Its total node count is the search's signature.
#pragma once

#include <cstdint>

// Iterations per position; keeps the whole run within 5-20 s here.
constexpr int BENCH_DEFAULT_DEPTH = 15;
constexpr int BENCH_MIN_DEPTH = 2;
constexpr int BENCH_MAX_DEPTH = 50;

struct BenchTotals {
    int64_t nodes = 0;
    int64_t milliseconds = 0;
    int64_t nodes_per_second() const { return milliseconds > 0 ? nodes * 1000 / milliseconds : 0; }
};

// Prepares the process (keys, constant and attack tables) and searches every position to `depth`
// iterations (BENCH_MIN_DEPTH..BENCH_MAX_DEPTH), each as the first search of a process: no book,
// no learn file, no input read, no file written. Prints one line per position on stdout (the
// thinking lines go to /dev/null) and returns the totals.
BenchTotals run_bench(int depth);

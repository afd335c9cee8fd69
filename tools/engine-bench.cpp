// Fixed-depth benchmark: searches a fixed list of positions from cleared tables and prints the
// total node count (the search's signature: any change of search behaviour changes it, a pure
// speed change must not) with the time taken.
//
// Usage: engine-bench [depth]   (default depth in driver/bench.h; the engine side is the side to move)
#include <cstdio>
#include <cstdlib>

#include "driver/bench.h"

int main(int argc, char** argv) {
    const int depth = argc > 1 ? std::atoi(argv[1]) : BENCH_DEFAULT_DEPTH;
    if (depth < BENCH_MIN_DEPTH || depth > BENCH_MAX_DEPTH) {
        std::fprintf(stderr, "usage: engine-bench [depth %d..%d]\n", BENCH_MIN_DEPTH, BENCH_MAX_DEPTH);
        return 1;
    }
    const BenchTotals totals = run_bench(depth);
    // Commas keep each number beside its own word for testers' patterns ("N nodes", "N nps").
    std::printf("bench: %lld nodes, %lld nps, %lld ms\n", static_cast<long long>(totals.nodes),
                static_cast<long long>(totals.nodes_per_second()),
                static_cast<long long>(totals.milliseconds));
    return 0;
}

// Counts the legal move sequences from the initial position, as the search judges legality, and
// times the walk: engine-walk [depth] [engine colour 0|1]. Defaults: depth 5, engine white.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "search/search_thread.h"
#include "search/shared.h"

int main(int argc, char** argv) {
    const int depth = argc > 1 ? std::atoi(argv[1]) : 5;
    if (depth < 1 || depth > 60) {
        std::fprintf(stderr, "depth must be 1..60\n");
        return 1;
    }
    const auto shared = std::make_unique<SharedTables>();
    const auto record = std::make_unique<SearchThread>();
    shared->attach(*record);
    SearchThread& r = *record;
    r.engine_colour = argc > 2 && std::atoi(argv[2]) == 1 ? 1 : 0;

    fill_zobrist();
    r.new_game_setup();
    build_attack_tables();
    r.rebuild_piece_lists();
    r.compute_keys();
    init_mvv_lva();
    init_history_weight();

    const auto start = std::chrono::steady_clock::now();
    // White moves first; the engine is white when engine_colour is 0.
    const uint64_t count = r.walk_moves(r.engine_colour == 0 ? Side::Engine : Side::Opponent, depth);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("depth %d engine %s: %llu positions in %.3f s (%.1f Mpos/s)\n", depth,
                r.engine_colour == 0 ? "white" : "black", static_cast<unsigned long long>(count), seconds,
                seconds > 0 ? count / seconds / 1e6 : 0.0);
    return 0;
}

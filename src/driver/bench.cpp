// The fixed-depth benchmark (see bench.h).
#include "driver/bench.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "book/book.h"
#include "control/control.h"
#include "driver/driver.h"
#include "driver/streams.h"
#include "eval/eval.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/tt.h"
#include "search/search_thread.h"

namespace {

// Openings, tactical middlegames and endgames, with the side to move and castling rights.
constexpr const char* POSITIONS[] = {
    // Openings
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq",
    "rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq",
    // Middlegames with tactics
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b -",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b -",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w -",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b -",
    "6k1/p3q2p/1nr3pB/8/3Q1P2/6P1/PP5P/3R2K1 b -",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w -",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w -",
    "1r3k2/4q3/2Pp3b/3Bp3/2Q2p2/1p1P2P1/1P2KP2/3N4 w -",
    // Endgames
    "2K5/p7/7P/5pR1/8/5k2/r7/8 w -",
    "8/8/8/8/5kp1/P7/8/1K1N4 w -",
    "8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w -",
    "8/8/1p6/3b4/1P1k1p2/8/3KBP2/8 w -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w -",
    "5k2/7R/4P2p/5K2/p1r2P1p/8/8/8 b -",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b -",
    "8/8/3k4/8/8/8/3PK3/8 w -",
    "8/8/4k3/8/8/8/8/R3K3 w -",
};

struct BenchRun {
    Game& game;
    explicit BenchRun(Game& record) : game(record) {}

    // Puts "placement side castling" on the board with the side to move as the engine.
    void set_up(const char* fen) { game.setup_position(fen, std::strchr(fen, ' ')[1] == 'w' ? 0 : 1); }

    // Writes every page of the tables each search starts from cleared, before the search is timed. The
    // program leaves them untouched until a search writes them, and its clears hand their pages back
    // to the kernel, so a search would pay for the kernel handing out their pages again (seconds on
    // some virtual machines): a cost of starting, not of searching. They hold zeros afterwards.
    void touch_cleared_tables() {
        std::memset(game.tt->buckets, 0, game.tt->bytes());
        std::memset(game.ordering->engine_history, 0, sizeof game.ordering->engine_history);
        std::memset(game.ordering->opponent_history, 0, sizeof game.ordering->opponent_history);
    }

    // Everything a search learns, forgotten: each position is searched as the first of a process.
    void clear_search_state() {
        game.tt->clear();
        game.ordering->clear();
        touch_cleared_tables();
        game.reset_piece_values();
        game.forget_search_memory();
        game.clear_learn_table();
    }

    // Runs think with its thinking lines sent to the null device, so the bench prints one line per position.
    void think_quietly() {
        const int saved = silence_standard_output();
        game.think();
        restore_standard_output(saved);
    }

    BenchTotals run_bench(int depth) {
        fill_zobrist();
        game.advise_large_tables();
        fill_constant_tables();
        // The attack tables follow the board's border cells, so a board must be there first.
        game.new_game_setup();
        build_attack_tables();

        // No book, no learn file, no input, a fixed depth, and a clock that never stops a search.
        game.search_limits = SearchLimits{};
        game.search_limits.book = false;
        game.search_limits.read_learn_file = false;
        game.search_limits.read_input = false;
        game.search_limits.depth = depth - 1;  // the printed depth: one less than the iterations
        game.pondering = 0;
        game.increment_seconds = 0;

        BenchTotals totals;
        int index = 0;
        for (const char* fen : POSITIONS) {
            clear_search_state();
            set_up(fen);
            game.set_clock(1e9);
            game.time_budget = game.soft_budget = game.time_cap = 1e9;

            const int start = clock_ms();
            think_quietly();
            const int ms = clock_ms() - start;
            totals.nodes += game.node_count;
            totals.milliseconds += ms;
            std::printf("%2d nodes %10lld time_ms %6d score %6d move %-5s %s\n", ++index,
                        static_cast<long long>(game.node_count), ms, game.root_score,
                        game.move_to_text(game.best_from, game.best_to), fen);
            std::fflush(stdout);
        }
        return totals;
    }
};

}  // namespace

BenchTotals run_bench(int depth) {
    const auto game = std::make_unique<Game>();
    return BenchRun(*game).run_bench(depth);
}

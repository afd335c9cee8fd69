// Helper search threads: more cores searching the same root as the main thread, sharing its
// transposition table, learned positions and histories (the shared-table scheme). Helpers differ
// from the main thread in the depths they start at; what they store is what the main thread gains.
// Only the main thread reads input, watches the clock, prints and decides the move.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "control/control.h"

class HelperThreads;

// The record of one helper thread: a search thread with its own board, move stack, per-ply state and
// evaluation caches, whose input poll only looks at the pool's stop flag. It has no control and no
// learn switch (Searcher::control and learn_switch stay null); it reads the game's history through
// game_history.
struct HelperSearcher : Searcher {
    HelperSearcher(const HelperThreads& pool, int index);

    const HelperThreads& pool;
    // 1, 2, ...: which iterations the helper skips (helper_skips_iteration).
    const int index;
    // This helper's node count and table hits as of its last poll, for the main thread's totals.
    std::atomic<int64_t> published_nodes{0};
    std::atomic<int64_t> published_tb_hits{0};

    // Takes the main thread's root (the position, its root moves, check and stalemate state, the
    // tables' set-up and the history to test repetitions against) as it stands at the start of the
    // main thread's iterations. The position is the board's record alone (3 KB): the game's state
    // and histories are not copied.
    void take_root(const Searcher& main);
    // Iterates deeper and deeper over the root until the pool stops it or the deepest iteration is done.
    void search_root();
};

// Helper `index` (from 1) leaves iteration `iteration` to the others. Each searches blocks of 1 to 4
// iterations and skips as many, its blocks' size and phase set by its index, so that at any moment
// the threads are spread over several depths instead of racing the main thread through its own.
bool helper_skips_iteration(int index, int iteration);

// The helper threads of a program: made when the thread count is set, parked between searches.
class HelperThreads {
   public:
    HelperThreads() = default;
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;
    ~HelperThreads();

    // Keeps `helpers` threads (the thread count less the main thread); false, keeping as many as
    // could be had, when the memory or a thread cannot be had. Not while they search.
    bool resize(int helpers);
    int count() const { return static_cast<int>(workers.size()); }

    // Starts every helper on the main thread's root; returns at once.
    void start(const Searcher& main);
    // Stops every helper and waits until all are parked. Nothing to do when they are.
    void stop();
    // Nodes the helpers have searched in the present (or last) search, and the probes the endgame
    // tables answered them.
    int64_t nodes() const;
    int64_t tb_hits() const;
    // The two counts leave out what the helpers have published so far: their nodes from now on (a
    // ponder hit counts the search's nodes afresh) and, with tb_hits_too, their table hits (a new
    // search, before the helpers start on it). The helpers may be searching.
    void count_from_now(bool tb_hits_too);
    // The main thread's node count and the node limit in force (0: none) as of its last poll, so that
    // the helpers stop at the limit themselves: on a busy machine the main thread may wait for a
    // processor while they search on.
    void publish_main_count(int64_t main_nodes, int64_t node_limit);
    // What a helper's poll stops on: the main thread's search ending, or the node limit reached.
    bool stopping() const;

   private:
    struct Worker {
        std::unique_ptr<HelperSearcher> record;
        std::thread thread;
    };
    void run(HelperSearcher& record);

    std::vector<Worker> workers;
    // What nodes() and tb_hits() leave out (count_from_now); written by the main thread alone.
    std::atomic<int64_t> nodes_before{0};
    int64_t tb_hits_before = 0;
    std::atomic<int64_t> main_nodes{0};
    std::atomic<int64_t> node_limit{0};
    std::atomic<bool> stop_flag{false};
    std::mutex mutex;
    std::condition_variable wake;     // a new search or the end
    std::condition_variable settled;  // a helper finished its search
    uint64_t generation = 0;          // searches started
    int busy = 0;                     // helpers still in the present search
    bool quitting = false;
    bool searching = false;
};

// Runs the helpers for the span of the main thread's iterations: they start with it and stop (and
// are waited for) when it ends, whichever way it ends.
class HelperRun {
   public:
    HelperRun(HelperThreads* helpers, const Searcher& main) : helpers(helpers) {
        if (helpers != nullptr) helpers->start(main);
    }
    ~HelperRun() {
        if (helpers != nullptr) helpers->stop();
    }
    HelperRun(const HelperRun&) = delete;
    HelperRun& operator=(const HelperRun&) = delete;

   private:
    HelperThreads* helpers;
};

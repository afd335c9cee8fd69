#include "control/helpers.h"

#include <new>
#include <system_error>

#include "position/position.h"

HelperSearcher::HelperSearcher(const HelperThreads& pool, int index) : pool(pool), index(index) {
    advise_large_tables();
    // A helper's poll reads no input and no clock: it publishes its count and looks at the pool's
    // stop flag, which the main thread raises when its own search ends, and at the node limit.
    engine_moves_poll = [](MoveGen& record) {
        auto& helper = static_cast<HelperSearcher&>(record);
        helper.published_nodes.store(helper.node_count, std::memory_order_relaxed);
        helper.published_tb_hits.store(helper.tb_hits, std::memory_order_relaxed);
        if (helper.pool.stopping()) helper.search_aborted = SearchAborted::Stop;
    };
}

void HelperSearcher::take_root(const Searcher& main) {
    static_cast<Position&>(*this) = static_cast<const Position&>(main);
    ordering = main.ordering;
    // The game's history, read by the root's repetition test: the game writes it only between
    // searches.
    game_history = main.game_history;
    // The root evaluation sets the phase and piece counts the node searches read.
    evaluate(0, 0);
    root_score = main.root_score;
    stalemate_check = main.stalemate_check;
    in_check[1] = main.in_check[1];
    for (int& active : null_move_active) active = 0;
    // The endgame tables as the main thread's root set them up for this search.
    tb_cardinality = main.tb_cardinality;
    tb_probe_depth = main.tb_probe_depth;
    tb_fifty_move_rule = main.tb_fifty_move_rule;
    tb_root_pieces = main.tb_root_pieces;
    node_material[1] = main.node_material[1];
    tb_hits = 0;
    published_tb_hits.store(0, std::memory_order_relaxed);
    iteration_limit = main.iteration_limit;
    engine_list_end = main.engine_list_end;
    for (int s = ROOT_FIRST_SLOT; s <= main.engine_list_end; ++s) {
        move_from[s] = main.move_from[s];
        move_to[s] = main.move_to[s];
        move_score[s] = main.move_score[s];
        root_move_material[s] = main.root_move_material[s];
    }
    node_count = 0;
    published_nodes.store(0, std::memory_order_relaxed);
    search_aborted = SearchAborted::Running;
}

namespace {

// Twenty helpers' worth of block sizes and phases; helper 21 repeats helper 1's schedule.
constexpr int SKIP_SIZE[] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SKIP_PHASE[] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
constexpr int SCHEDULES = sizeof SKIP_SIZE / sizeof SKIP_SIZE[0];

}  // namespace

bool helper_skips_iteration(int index, int iteration) {
    const int i = (index - 1) % SCHEDULES;
    return (iteration + SKIP_PHASE[i]) / SKIP_SIZE[i] % 2 != 0;
}

void HelperSearcher::search_root() {
    const int last_root_slot = engine_list_end;
    if (last_root_slot < ROOT_FIRST_SLOT) return;
    int prev = root_score;
    for (int d = FIRST_ITERATION; d <= iteration_limit; ++d) {
        if (helper_skips_iteration(index, d)) continue;
        iteration_depth = d;
        const int score = search_iteration(prev, last_root_slot);
        ply = 1;
        if (search_aborted != SearchAborted::Running) break;
        save_pv_as_killers();
        prev = score;
    }
    published_nodes.store(node_count, std::memory_order_relaxed);
    published_tb_hits.store(tb_hits, std::memory_order_relaxed);
}

HelperThreads::~HelperThreads() { resize(0); }

bool HelperThreads::resize(int helpers) {
    if (helpers == count()) return true;
    stop();
    // Parked helpers are ended and joined; the new set is made afresh.
    {
        std::lock_guard<std::mutex> lock(mutex);
        quitting = true;
    }
    wake.notify_all();
    for (Worker& worker : workers) worker.thread.join();
    workers.clear();
    quitting = false;

    workers.reserve(static_cast<size_t>(helpers));
    for (int i = 1; i <= helpers; ++i) {
        try {
            auto record = std::make_unique<HelperSearcher>(*this, i);
            HelperSearcher* const r = record.get();
            std::thread thread([this, r] { run(*r); });
            workers.push_back(Worker{std::move(record), std::move(thread)});
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::system_error&) {
            return false;
        }
    }
    return true;
}

void HelperThreads::run(HelperSearcher& record) {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return quitting || generation != seen; });
            if (quitting) return;
            seen = generation;
        }
        record.search_root();
        std::lock_guard<std::mutex> lock(mutex);
        if (--busy == 0) settled.notify_all();
    }
}

void HelperThreads::start(const Searcher& main) {
    if (workers.empty()) return;
    // The helpers are parked: their records are the main thread's to write.
    for (Worker& worker : workers) worker.record->take_root(main);
    nodes_before.store(0, std::memory_order_relaxed);  // take_root has zeroed the counts
    tb_hits_before = 0;
    main_nodes.store(0, std::memory_order_relaxed);
    node_limit.store(0, std::memory_order_relaxed);
    stop_flag.store(false, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++generation;
        busy = count();
        searching = true;
    }
    wake.notify_all();
}

void HelperThreads::stop() {
    if (!searching) return;
    stop_flag.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(mutex);
    settled.wait(lock, [&] { return busy == 0; });
    searching = false;
}

int64_t HelperThreads::tb_hits() const {
    int64_t total = 0;
    for (const Worker& worker : workers)
        total += worker.record->published_tb_hits.load(std::memory_order_relaxed);
    return total - tb_hits_before;
}

int64_t HelperThreads::nodes() const {
    int64_t total = 0;
    for (const Worker& worker : workers)
        total += worker.record->published_nodes.load(std::memory_order_relaxed);
    return total - nodes_before.load(std::memory_order_relaxed);
}

void HelperThreads::count_from_now(bool tb_hits_too) {
    nodes_before.store(nodes_before.load(std::memory_order_relaxed) + nodes(), std::memory_order_relaxed);
    if (tb_hits_too) tb_hits_before += tb_hits();
}

void HelperThreads::publish_main_count(int64_t main, int64_t limit) {
    main_nodes.store(main, std::memory_order_relaxed);
    node_limit.store(limit, std::memory_order_relaxed);
}

bool HelperThreads::stopping() const {
    if (stop_flag.load(std::memory_order_relaxed)) return true;
    const int64_t limit = node_limit.load(std::memory_order_relaxed);
    return limit != 0 && main_nodes.load(std::memory_order_relaxed) + nodes() >= limit;
}

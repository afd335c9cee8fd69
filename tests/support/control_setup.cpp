#include "support/control_setup.h"

#include <unistd.h>

#include "book/book.h"
#include "control/control.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/tt.h"
#include "search/search.h"
#include "search/search_thread.h"
#include "support/record.h"

ChildCall child_calls[MAX_CHILD_CALLS];
int child_call_count;
void (*child_hook)(int call);
int (*child_score)(int call);

namespace {

int scores[MAX_CHILD_CALLS];
int score_count;
int fallback_score;
int nodes[MAX_CHILD_CALLS];
int node_entries;

int scripted_child(Searcher&, int beta, int alpha, int material) {
    const int call = child_call_count;
    const uint64_t hash = rec.hash_key, pawns = rec.pawn_key;
    // compute_keys overwrites the record's keys, so the incremental ones are saved, compared and
    // put back; a mismatch is recorded without being repaired for the rest of the search.
    rec.compute_keys();
    const bool keys_match = hash == rec.hash_key && pawns == rec.pawn_key;
    rec.hash_key = hash;
    rec.pawn_key = pawns;
    // Calls past MAX_CHILD_CALLS are still counted and answered, but not recorded.
    if (call < MAX_CHILD_CALLS)
        child_calls[call] = {beta, alpha, material, rec.iteration_depth, rec.moved_to[1], keys_match};
    // Raised before the hooks run, so inside them child_call_count is call + 1.
    ++child_call_count;
    rec.node_count += call < node_entries ? nodes[call] : 1;
    if (child_hook) child_hook(call);
    if (child_score) return child_score(call);
    // With scores {10, 20} and fallback 5, calls 0 and 1 return 10 and 20, and call 2 onwards
    // returns 5. A child_score rule takes precedence over this.
    return call < score_count ? scores[call] : fallback_score;
}

}  // namespace

void control_init() {
    // The keys, the history tables (128 MiB) and the transposition table are set up once per
    // process: clearing them for every test would cost seconds.
    static bool once = false;
    if (!once) {
        fill_zobrist();
        rec.ordering->clear();
        rec.tt->clear();
        once = true;
    }
    // The attack tables follow the board's border cells, so a board must be there first.
    rec.new_game_setup();
    build_attack_tables();
    fill_constant_tables();
    rec.reset_piece_values();
    rec.forget_search_memory();
    rec.clear_learn_table();
    rec.book_countdown = 0;
    rec.move_number = 100;
    rec.last_book_move_number = 0;
    rec.pondering = 0;
    rec.choosing_expected_reply = 1;  // the poll reads no input
    rec.search_aborted = SearchAborted::Running;
    rec.clock_seconds = 1000;
    rec.increment_seconds = 0;
    rec.time_budget = rec.soft_budget = rec.time_cap = 1e9;
    rec.iteration_limit = 50;
    rec.root_child_search = search_opponent_child;
    rec.search_limits = SearchLimits{};
    rec.root_move_hook = nullptr;
    // The searches here read input as the console does.
    rec.search_input_hook = console_search_input;
    child_hook = nullptr;
    child_score = nullptr;
    child_call_count = 0;
    score_count = node_entries = 0;
}

// Each list may hold at most MAX_CHILD_CALLS values. The call count is left alone, so a script
// loaded halfway through a run is read from the current call number, not from its start.
void script_child(const std::vector<int>& list, int fallback, const std::vector<int>& node_list) {
    score_count = 0;
    for (int s : list) scores[score_count++] = s;
    fallback_score = fallback;
    node_entries = 0;
    for (int n : node_list) nodes[node_entries++] = n;
}

void use_scripted_child() {
    rec.root_child_search = scripted_child;
    child_call_count = 0;
}

namespace {
int input_writer = -1;
}  // namespace

bool use_input_pipe() {
    // The pipe lasts for the whole process; later calls keep using the first one.
    if (input_writer >= 0) return true;
    int fds[2];
    if (pipe(fds) != 0 || dup2(fds[0], 0) < 0) return false;
    // Descriptor 0 now refers to the read end, so the extra one can go.
    close(fds[0]);
    input_writer = fds[1];
    return true;
}

// False without a pipe, and also when only part of the text was written.
bool type_lines(const std::string& text) {
    return input_writer >= 0 &&
           write(input_writer, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

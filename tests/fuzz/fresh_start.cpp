#include "fresh_start.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "book/book.h"
#include "control/control.h"
#include "control/input.h"
#include "control/notation.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "eval/tables.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/position.h"
#include "position/keys.h"
#include "position/learn_table.h"
#include "position/make.h"
#include "position/values.h"
#include "search/state.h"

namespace {

struct Kept {
    void* where;
    size_t size;
    std::vector<unsigned char> fresh;
};

std::vector<Kept> kept;

template <class T>
void keep(T& variable) {
    kept.push_back({&variable, sizeof variable, {}});
}

// Every process-wide variable of the engine, except the tables a game start fills again before
// anything reads them (transposition table, history tables, attack tables, the constant tables of
// the evaluation and the search) and the keys, which never change after start-up. Much of this
// survives "new" in play on purpose (time control and clock, pondering switch, colour, snapshot
// history, learn table, evaluation caches); the rest is what a search or a game leaves behind.
// A new process-wide variable belongs here unless a game start always sets it.
void list_kept_state() {
    // Time control, clock and budgets; thinking.
    keep(clock_seconds), keep(increment_mode), keep(moves_per_control), keep(base_seconds);
    keep(increment_seconds), keep(time_budget), keep(soft_budget), keep(time_cap);
    keep(elapsed_seconds), keep(last_tick_ms), keep(root_score), keep(iteration_limit);
    keep(root_child_search), keep(root_move_material), keep(search_limits);
    keep(iteration_report_hook), keep(search_input_hook), keep(think_remark_hook);
    // The game as a protocol sees it (side to move, castling, counters).
    keep(real_game);
    // Pondering and the expected reply.
    keep(ponder_enabled), keep(pondering), keep(choosing_expected_reply);
    keep(expected_from), keep(expected_to), keep(expected_mover), keep(expected_victim);
    // Game driver: move counter, moves, force mode, opponent move list, snapshot history.
    keep(move_number), keep(best_from), keep(best_to), keep(opponent_from), keep(opponent_to);
    keep(force_mode), keep(opponent_move_list_from), keep(opponent_move_list_to);
    keep(opponent_move_list_last), keep(position_snapshots), keep(snapshot_count);
    keep(moved_piece), keep(moved_to);
    // Book and learning.
    keep(book_countdown), keep(last_book_move_number);
    keep(learn_key), keep(learn_score), keep(learn_from), keep(learn_to), keep(learn_depth);
    // Position.
    keep(board), keep(expanded), keep(expansion_pass), keep(castle_rights);
    keep(engine_colour), keep(promotion_piece);
    keep(engine_king_sq), keep(opponent_king_sq), keep(engine_pieces), keep(opponent_pieces);
    keep(engine_pieces_end), keep(opponent_pieces_end), keep(hash_key), keep(pawn_key);
    keep(checker_sq);
    // Evaluation, its caches included: a cache hit also leaves the phase of an earlier position.
    keep(eval_cache), keep(pawn_cache), keep(piece_value), keep(exchange_value), keep(game_phase);
    keep(engine_piece_count), keep(opponent_piece_count), keep(engine_queen_count);
    keep(opponent_queen_count), keep(engine_attack_weight), keep(opponent_attack_weight);
    keep(engine_attackers), keep(opponent_attackers), keep(engine_bishops), keep(opponent_bishops);
    keep(eval_mg), keep(eval_eg);
    // Move stack and the search's per-ply state.
    keep(move_from), keep(move_to), keep(move_score), keep(engine_list_end), keep(opponent_list_end);
    keep(engine_captures_king), keep(opponent_captures_king), keep(gen_from), keep(gen_to);
    keep(killer1_from), keep(killer1_to), keep(killer2_from), keep(killer2_to);
    keep(ply), keep(iteration_depth), keep(in_check), keep(null_move_active), keep(key_history);
    keep(static_eval), keep(pv_from), keep(pv_to), keep(pv_end), keep(sel_depth), keep(node_count);
    keep(search_aborted != SearchAborted::Running), keep(stalemate_check), keep(engine_moves_poll);
}

}  // namespace

void remember_fresh_start() {
    list_kept_state();
    for (Kept& k : kept) {
        const auto* bytes = static_cast<const unsigned char*>(k.where);
        k.fresh.assign(bytes, bytes + k.size);
    }
}

void return_to_fresh_start() {
    for (const Kept& k : kept) std::memcpy(k.where, k.fresh.data(), k.size);
    reset_input_reader();
    reset_input_poll();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error))
        std::filesystem::remove_all(entry.path(), error);
    if (error) std::abort();
}

/*
 * Brings a record into the state of a search about to start at the root, and checks that a search
 * leaves its position as it found it. The board is placed first, since search_root_reset derives
 * lists, keys and game phase from it. A snapshot taken before and one taken after a search go to
 * snapshot_difference, which names the first mismatch. Most helpers come in two forms, one for a
 * given record and one for the test program's game.
 */
#include "support/search_setup.h"

#include <algorithm>
#include <cstring>

#include "book/book.h"
#include "control/control.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/learn_table.h"
#include "position/make.h"
#include "position/tt.h"
#include "search/search_thread.h"
#include "support/game_record.h"

// These tables are the same for every position, so one fill per process is enough.
void search_tables_fill() {
    static bool filled = false;
    if (!filled) {
        fill_zobrist();
        build_attack_tables();
        fill_constant_tables();
        filled = true;
    }
}

void search_tables_init() {
    search_tables_fill();
    Game& rec = test_record();
    rec.pondering = 0;
    rec.choosing_expected_reply = 1;  // the poll reads no input
    rec.time_budget = rec.soft_budget = rec.time_cap = 1e9;
}

// Clears what earlier searches left behind, so results do not depend on test order. A negative
// stalemate lets the game phase decide stalemate_check; other values are stored as given. This
// form leaves the time limits alone; the form for the game sets them.
void search_root_reset(SearchThread& rec, int depth, int stalemate) {
    search_tables_fill();
    rec.tt->clear();
    rec.ordering->clear();
    rec.reset_piece_values();
    rec.forget_search_memory();
    // What the book's clear_learn_table does, on the record's table.
    std::memset(rec.learn->learn_key, 0, sizeof rec.learn->learn_key);
    std::memset(rec.learn->learn_score, 0, sizeof rec.learn->learn_score);
    std::memset(rec.learn->learn_depth, 0, sizeof rec.learn->learn_depth);
    std::memset(rec.learn->learn_from, 0, sizeof rec.learn->learn_from);
    std::memset(rec.learn->learn_to, 0, sizeof rec.learn->learn_to);
    rec.rebuild_piece_lists();
    rec.compute_keys();
    // Has to follow the rebuilding of lists and keys and precede the stalemate_check choice, which
    // reads game_phase.
    rec.evaluate(0, 0);  // game_phase of the root, as the driver measures it
    rec.ply = 0;
    rec.iteration_depth = depth;
    // Depth 5 gives pv_end 6, one past the iteration's depth.
    rec.pv_end = depth + 1;
    rec.node_count = 0;
    rec.sel_depth = 0;
    rec.search_aborted = SearchAborted::Running;
    // With stalemate -1, a game_phase of 8 switches the check on and 7 leaves it off.
    rec.stalemate_check = stalemate >= 0 ? stalemate : (rec.game_phase > 7 ? 1 : 0);
}

void search_root_reset(int depth, int stalemate) {
    search_tables_init();
    Game& rec = test_record();
    search_root_reset(static_cast<SearchThread&>(rec), depth, stalemate);
    // Read after the clearing above, so the time that took is not counted from this tick.
    rec.last_tick_ms = clock_ms();
    rec.elapsed_seconds = 0;
}

// Material from the engine's side: its pieces add their piece_value and the opponent's subtract
// it, so equal material gives 0. Kings are left out.
int board_material(const Position& rec) {
    int m = 0;
    for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
        const int c = rec.board[s];
        if (c == ENGINE_KING || c == OPPONENT_KING) continue;
        if (c & ENGINE_BIT) m += rec.piece_value[c];
        if (c & OPPONENT_BIT) m -= rec.piece_value[c];
    }
    return m;
}

int board_material() { return board_material(test_record()); }

SearchSnapshot take_snapshot(const Position& rec) {
    SearchSnapshot s{};
    std::memcpy(s.board, rec.board, sizeof s.board);
    s.engine_count = static_cast<int>(rec.engine_pieces_end - rec.engine_pieces);
    // The cast makes both iterators const int*, as std::copy needs one type for the pair.
    std::copy(rec.engine_pieces, static_cast<const int*>(rec.engine_pieces_end), s.engine_list);
    // Sorted because making and unmaking moves may reorder a list; only the set of squares is to
    // be compared.
    std::sort(s.engine_list, s.engine_list + s.engine_count);
    s.opponent_count = static_cast<int>(rec.opponent_pieces_end - rec.opponent_pieces);
    std::copy(rec.opponent_pieces, static_cast<const int*>(rec.opponent_pieces_end), s.opponent_list);
    std::sort(s.opponent_list, s.opponent_list + s.opponent_count);
    s.engine_king = rec.engine_king_sq;
    s.opponent_king = rec.opponent_king_sq;
    s.hash = rec.hash_key;
    s.pawns = rec.pawn_key;
    s.ply = rec.ply;
    s.depth = rec.iteration_depth;
    return s;
}

SearchSnapshot take_snapshot() { return take_snapshot(test_record()); }

// Returns the first difference, or "" when the snapshots agree. The board comes before the keys,
// so a wrong cell is reported by its number rather than as a hash mismatch.
std::string snapshot_difference(const SearchSnapshot& a, const SearchSnapshot& b) {
    for (int i = 0; i < 144; ++i)
        if (a.board[i] != b.board[i]) return "board cell " + std::to_string(i);
    // The counts are compared first, so std::equal runs over lists of the same length.
    if (a.engine_count != b.engine_count ||
        !std::equal(a.engine_list, a.engine_list + a.engine_count, b.engine_list))
        return "engine list";
    if (a.opponent_count != b.opponent_count ||
        !std::equal(a.opponent_list, a.opponent_list + a.opponent_count, b.opponent_list))
        return "opponent list";
    if (a.engine_king != b.engine_king) return "engine king square";
    if (a.opponent_king != b.opponent_king) return "opponent king square";
    if (a.hash != b.hash) return "hash_key";
    if (a.pawns != b.pawns) return "pawn_key";
    if (a.ply != b.ply) return "ply";
    if (a.depth != b.depth) return "iteration_depth";
    return "";
}

// Takes at least two characters, such as "e4". The resulting square depends on the record's
// orientation, so call it after the position is set.
int square_of(const Position& record, const char* coordinate) {
    return record.square_from_coordinates(coordinate[0], coordinate[1]);
}

int square_of(const char* coordinate) { return square_of(test_record(), coordinate); }

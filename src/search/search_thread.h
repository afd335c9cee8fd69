// The record of one search thread: the position, move stack and evaluation it inherits, the
// per-ply search state (check flags, null-move marks, keys, evaluations, killers, principal
// variation, sorted and pruned slots) and its node count, with the node searches, quiescence and
// exchange tests as its routines. Engine-to-move routines take (alpha, beta, ...); opponent-to-move
// routines take the upper bound first. Every score is the engine's (positive = good for the
// engine) whichever side is to move.
#pragma once

#include <cstdint>

#include "eval/eval.h"
#include "position/types.h"

namespace search_side {
struct Window;
}

// Move-stack scores with a meaning to the picker.
constexpr int PICK_TAKEN = -65536;          // slot already handed out by pick_best_move
constexpr int TABLE_MOVE_RESCORE = -65535;  // the table move, already searched: picked last

// Tablebase results in the engine's terms (TB_WIN, position/types.h): a win for the engine found at
// ply p scores TB_WIN - p, its loss p - TB_WIN. The band lies below MATE_SEEN of the iterations (a
// known win is no reason to stop looking for a mate or a quicker conversion) and within the scores
// the transposition table keeps, so it keeps these results like any other. No evaluation comes
// near it.
constexpr int TB_WIN_BOUND = TB_WIN - MAX_PLY;  // a score at or beyond this is a table result (or a mate)
// A cursed win (won on the board, drawn by the fifty-move rule) while the rule counts; a blessed
// loss is its negative. Near a draw, but preferred to one.
constexpr int TB_CURSED_WIN = 2;

// Search margins and reductions: filled once at start-up (init_search_tables) and constant
// afterwards, so every thread reads them freely.
extern int futility_margin[64];
extern int razor_margin[64];
extern int lmr_reduction[256][256];
extern int lmp_limit[2][256];

// Fills futility_margin, razor_margin, lmr_reduction and lmp_limit (once, at start-up).
void init_search_tables();
// Fills every constant table of the evaluation, move ordering and search, in game-start order:
// the evaluation's square tables, mvv_lva, history_weight, then the search margins and reductions.
void fill_constant_tables();
// 1 when `piece` standing on sq could not reach `king` even on an empty board (a quiet move there
// cannot give check), else 0.
int cannot_reach_king(int piece, int sq, int king);

struct SearchThread : Evaluator {
    // ---- Per-ply state ----------------------------------------------------------------------
    int in_check[MAX_PLY] = {};
    int null_move_active[MAX_PLY] = {};
    uint64_t key_history[MAX_PLY] = {};
    int static_eval[128] = {};
    int killer1_from[MAX_PLY] = {};
    int killer1_to[MAX_PLY] = {};
    int killer2_from[MAX_PLY] = {};
    int killer2_to[MAX_PLY] = {};
    int pv_from[MAX_PLY][MAX_PLY] = {};
    int pv_to[MAX_PLY][MAX_PLY] = {};

    // ---- Endgame tables (search/probe.cpp) -----------------------------------------------------
    // The most pieces a node may hold to be probed; 0 (no tables, or none this search can reach)
    // keeps every node's probe to one test of this field.
    int tb_cardinality = 0;
    int tb_probe_depth = 1;          // remaining depth a node needs to be probed
    bool tb_fifty_move_rule = true;  // cursed wins and blessed losses count as draws
    int tb_root_pieces = 0;          // pieces at the root: a node p plies down holds at least this - (p - 1)
    int64_t tb_hits = 0;             // probes the tables answered during this search
    // The material argument each node was entered with, kept while the tables are probed: a child
    // entered with another balance follows a capture (or a promotion).
    int node_material[MAX_PLY] = {};

    // ---- Search-wide counters ---------------------------------------------------------------
    // 64 bits: a long analysis counts past 2^31 in minutes.
    int64_t node_count = 0;
    int sel_depth = 0;  // deepest ply a node of the present iteration reached (the root is ply 1)
    int stalemate_check = 0;
    int pv_end = 0;

    // Searches the position on the board with the engine (search_engine_node, maximising) or the
    // opponent (search_opponent_node, minimising) to move, as the node one ply below `ply`, to the
    // remaining depth iteration_depth - (ply + 1). material is the running piece_value balance.
    // Returns the score: fails hard at the bottom (the bound the node ended with) and soft at the top
    // (a refutation's own score). Mate scores are king_capture_score's (search/sides.h). Writes the transposition and ordering tables, killers, PV and the per-ply
    // arrays; leaves ply, iteration_depth, board, lists, king squares and keys as it found them
    // (unless input ends the game from inside the engine's move generation).
    int search_engine_node(int alpha, int beta, int material);
    int search_opponent_node(int beta, int alpha, int material);

    // 1 when a side of the position on the board (its piece lists) has nothing but its king and
    // pawns: stalemate is then a real resource, and think switches the stalemate test of the node
    // searches on for it.
    int side_without_pieces();

    // Captures and promotion pushes only, from the horizon on; entered with ply one below the node it
    // searches. Reads but never writes the transposition table; touches no killers or histories.
    int quiesce_engine(int alpha, int beta, int material);
    int quiesce_opponent(int beta, int alpha, int material);

    // Static exchange on sq, the opponent (holding nothing or an engine piece there) or the engine
    // (an opponent piece there) capturing first with its cheapest capturer; m is the balance so far
    // in exchange_value units, engine's side. The result is bounded to [lower, upper]. Writes capture
    // lists into the move-stack blocks above ply; leaves board, lists, king squares and ply unchanged.
    int exchange_opponent_first(int upper, int lower, int m, int sq);
    int exchange_engine_first(int lower, int upper, int m, int sq);

    // Lists every engine capture onto sq into the block of the current ply (stop mark after it,
    // engine_list_end on its last slot); sets engine_captures_king when one takes the opponent king.
    void gen_engine_captures_to(int sq);

    // Asks the kernel to back this record's evaluation caches with large pages where it can: fewer
    // TLB misses in their random probes. Contents are unchanged. (The shared tables are advised when
    // they are taken.)
    void advise_large_tables();
    // Forgets what earlier searches left in the per-ply records (killers, principal variations, check
    // and null-move marks, keys, evaluations, checkers, the last move of each ply). Games never do
    // this; it lets tools and tests start a search as the first of a process.
    void forget_search_memory();
    // The untaken slot of the current ply's list with the highest score (the lowest slot among
    // equals), marked taken (PICK_TAKEN). The list must still hold an untaken slot.
    int pick_best_move();
    // The untaken slots of the current ply's list in the order pick_best_move would hand them out,
    // written to sorted_moves[ply]; returns their number. Marks nothing: the caller marks each slot
    // taken as it uses it. One sort is cheaper than a scan per pick once a node tries many moves.
    int sort_untaken_moves();
    int sorted_moves[MAX_PLY][PLY_BLOCK] = {};
    // The slots a node at that ply skipped by pruning, in the order it skipped them: searched after
    // all when the node's score would otherwise say its side is mated.
    int pruned_slots[MAX_PLY][PLY_BLOCK] = {};
    // Row ply of the PV becomes (from, to) followed by the child's row, up to column pv_end.
    void update_pv(int from, int to);
    // (from, to) becomes the first killer of the current ply, the old first the second; a move that
    // already is the first killer changes nothing.
    void update_killers(int from, int to);

    // ---- Inside the searches ----------------------------------------------------------------
    template <Side S>
    bool has_officer();
    template <Side S>
    int search_node(int alpha, int beta, int material);
    template <Side S>
    int quiesce_node(int alpha, int beta, int material);
    template <Side S>
    int list_captures_to(int sq, int block_ply);
    template <Side S>
    int own_king_attacked();
    template <Side S>
    int their_king_attacked();
    template <Side S>
    int own_king_sq();
    template <Side S>
    int& captures_king();
    template <Side S>
    int list_end();
    template <Side S>
    int tt_probe(int& score, int& from, int& to);
    template <Side S>
    void tt_store(int from, int to, search_side::Window w, int score);
    template <Side S>
    int exchange_first(search_side::Window w, int m, int sq);
    template <Side S>
    int quiesce(search_side::Window w, int material);
    template <Side S>
    int search(search_side::Window w, int material);
    // The node's score from the win/draw/loss tables, engine's terms, or NO_TABLE_SCORE when the
    // node may not be probed (see probe.cpp) or the tables do not hold it.
    template <Side S>
    int probe_tables(int p, int material);
};

// probe_tables found nothing.
constexpr int NO_TABLE_SCORE = 32767;

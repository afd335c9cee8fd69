// Per-ply and search-wide state shared by the node searches, quiescence and exchange tests.
#pragma once

#include <cstdint>

#include "position/ply.h"
#include "position/types.h"

extern int in_check[MAX_PLY];
extern int null_move_active[MAX_PLY];
extern uint64_t key_history[MAX_PLY];
extern int static_eval[128];
extern int killer1_from[MAX_PLY];
extern int killer1_to[MAX_PLY];
extern int killer2_from[MAX_PLY];
extern int killer2_to[MAX_PLY];
extern int pv_from[MAX_PLY][MAX_PLY];
extern int pv_to[MAX_PLY][MAX_PLY];

extern int node_count;
extern int sel_depth;
extern int stalemate_check;
extern int pv_end;

extern int futility_margin[64];
extern int razor_margin[64];
extern int lmr_reduction[256][256];
extern int lmp_limit[2][256];

// Move-stack scores with a meaning to the picker.
constexpr int PICK_TAKEN = -65536;          // slot already handed out by pick_best_move
constexpr int TABLE_MOVE_RESCORE = -65535;  // the table move, already searched: picked last

// Fills futility_margin, razor_margin, lmr_reduction and lmp_limit (once, at start-up).
void init_search_tables();
// Asks the kernel to back the big tables (transposition table, histories, evaluation caches) with
// large pages where it can: fewer TLB misses in their random probes, and a few hundred page faults
// instead of a hundred thousand when they are first written. Contents are unchanged. Once, at
// start-up, before the tables are written.
void advise_large_tables();
// Forgets what earlier searches left in the per-ply records (killers, principal variations, check
// and null-move marks, keys, evaluations, checkers, the last move of each ply). Games never do
// this; it lets tools and tests start a search as the first of a process.
void forget_search_memory();
// Fills every constant table of the evaluation, move ordering and search, in game-start order:
// the evaluation's square tables, mvv_lva, history_weight, then the search margins and reductions.
void fill_constant_tables();
// The untaken slot of the current ply's list with the highest score (the lowest slot among
// equals), marked taken (PICK_TAKEN). The list must still hold an untaken slot.
int pick_best_move();
// The untaken slots of the current ply's list in the order pick_best_move would hand them out,
// written to sorted_moves[ply]; returns their number. Marks nothing: the caller marks each slot
// taken as it uses it. One sort is cheaper than a scan per pick once a node tries many moves.
int sort_untaken_moves();
extern int sorted_moves[MAX_PLY][PLY_BLOCK];
// The slots a node at that ply skipped by pruning, in the order it skipped them: searched after
// all when the node's score would otherwise say its side is mated.
extern int pruned_slots[MAX_PLY][PLY_BLOCK];
// Row ply of the PV becomes (from, to) followed by the child's row, up to column pv_end.
void update_pv(int from, int to);
// (from, to) becomes the first killer of the current ply, the old first the second; a move that
// already is the first killer changes nothing.
void update_killers(int from, int to);

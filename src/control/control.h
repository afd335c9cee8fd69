// Search control: thinking, the root, time allocation, input polling and pondering.
#pragma once

#include <cstdint>

#include "movegen/movestack.h"

extern int root_score;

// Time-control state (seconds unless named otherwise); survives new games.
extern double clock_seconds;
extern int increment_mode;
extern int moves_per_control;
extern int base_minutes;
extern int increment_seconds;
extern double time_budget;
extern double soft_budget;
extern double time_cap;

extern double elapsed_seconds;
extern int last_tick_ms;
extern int ponder_enabled;

// Deepest iteration think runs: 50 in play; the benchmark lowers it for a fixed-depth search.
extern int iteration_limit;

void think();
void allocate_time();
void poll_input();
// After the engine's move (pondering = 1, choosing_expected_reply = 1, ply = 0, the opponent move
// list built): predicts the opponent's reply, prints the pick and the console prompt, and leaves the
// reply played on the board (expected_*), or expected_from = 0 when there is nothing to ponder on.
// Silent with pondering switched off.
void choose_expected_reply();
// Milliseconds since process start.
int clock_ms();

// ---- Input readiness -------------------------------------------------------------------------

// Nonzero when a whole line (or end of input) can be read without waiting. Never blocks.
int input_pending();
// While pondering: nonzero when the poll should read a line; with pondering switched off it is
// always nonzero, so the poll's read then waits. 0 when not pondering.
int ponder_input_pending();

// ---- Root move list and root search ----------------------------------------------------------

constexpr int ROOT_FIRST_SLOT = PLY_BLOCK;               // the root is ply 1
constexpr int ROOT_LAST_SLOT_LIMIT = 2 * PLY_BLOCK - 2;  // 127 moves, then room for the stop mark
constexpr int ILLEGAL_ROOT_MOVE = -32000;                // list-construction mark of an illegal move
constexpr int BEST_ROOT_MOVE_SCORE = 1000;               // score of slot 128 after every pass

// Material balance of the root position, stored in every root slot and moved with it.
extern int root_move_material[MOVE_STACK_SLOTS];

// The child search the root calls for every root move (beta, alpha, material). It is
// search_opponent_node; tests replace it to script the scores the root sees.
extern int (*root_child_search)(int beta, int alpha, int material);

// Builds the engine's legal moves at the root in slots 128..engine_list_end (below 128 when
// there is none), sorted by generator score, castles appended by their rights bits. Needs ply 1,
// iteration_depth 11, the lists and keys of the root, in_check[1]. start_pawn_key and
// start_hash_key are the keys kept at the start of the search, material the root balance.
// Leaves iteration_depth at 1.
void build_root_move_list(uint64_t start_pawn_key, uint64_t start_hash_key, int material);
// Iteration of depth 2 over slots 128..engine_list_end: one-ply static scores, best move in
// killer1[1] and the PV, list re-sorted. Returns the best one-ply score.
int root_first_pass();
// One iteration at the current iteration_depth (3 or more) over slots 128..engine_list_end with
// the aspiration window (alpha, beta). Leaves the best move in killer1[1], the PV row 1 and slot
// 128, the others ordered by subtree size; records the root in the learn table. Returns alpha.
int root_search(int alpha, int beta);
// Orders slots lo..hi by descending move_score, moving all root columns together.
void sort_root_moves(int lo, int hi);
// Moves the slot holding killer1[1] to slot 128 with score 1000; it takes slot 128's old score.
void bring_best_to_front(int last);
// Copies row 1 of the PV table (columns 1..pv_end) into the first killer pair of every ply.
void save_pv_as_killers();

// ---- Game end (poll.cpp) ----

// Thrown to end a game; caught only at the game start.
struct RestartGame {};

// Ends the current game from any depth: control resumes at the game start. Implemented by
// throwing, so nothing between a caller and the game start may be noexcept.
[[noreturn]] void jump_to_restart_point();

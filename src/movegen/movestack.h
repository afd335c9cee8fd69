// The move stack shared by every search, and the move-ordering tables behind its scores.
#pragma once

#include "position/types.h"

constexpr int MOVE_STACK_SLOTS = MAX_PLY * PLY_BLOCK;
constexpr int STOP_MARK = 2147483647;        // after the last move of a whole-side list
constexpr int PROMOTION_PUSH_SCORE = 26900;  // a pawn push onto the last rank

// Slots are absolute: the block of ply p is p*128 .. p*128+127. A block holds at most 127 moves;
// its last slot is kept for the stop mark (a whole-side pass never writes past it).
extern int move_from[MOVE_STACK_SLOTS];
extern int move_to[MOVE_STACK_SLOTS];
extern int move_score[MOVE_STACK_SLOTS];
extern int engine_list_end;         // engine generators' counter: last filled slot after a whole-side pass
extern int opponent_list_end;       // the same for the opponent generators
extern int gen_from;                // square whose piece is being expanded
extern int gen_to;                  // target square handed to the named step and add routines
extern int engine_captures_king;    // the last whole-side engine pass reached the opponent king
extern int opponent_captures_king;  // the last whole-side opponent pass reached the engine king

// Capture score by attacker code * 32 + victim code; 0 unless they are of different sides.
extern int mvv_lva[32 * 32];
// Quiet-move history, [previous move's piece][previous move's to][piece][to]. Zero at program
// start; the program writes them only through reward_quiet_move and penalise_quiet_move (what else
// writes them must zero it itself: clear_ordering_tables skips tables those two never wrote).
extern int engine_history[32][128][32][128];
extern int opponent_history[32][128][32][128];
extern int engine_piece_square_order[32][128];
extern int opponent_piece_square_order[32][128];
extern int history_weight[64];  // by remaining depth d: min(d*d, 400)

// Fills mvv_lva (start-up and every game restart).
void init_mvv_lva();
// Fills history_weight.
void init_history_weight();
// Zeroes both history tables and both piece-square order tables (the histories only when written
// since the last clear).
void clear_ordering_tables();
// Makes both history tables resident without changing them (see touch_static_table).
void touch_ordering_tables();
// Rewards (penalises) the quiet move of `piece` to `to` for `side` at the current ply with weight
// history_weight[iteration_depth - ply]: the side's piece-square order entry, and the history entry
// keyed by the move recorded at ply - 1 when there is one (moved_to[ply - 1] != 0).
void reward_quiet_move(Side side, int piece, int to);
void penalise_quiet_move(Side side, int piece, int to);

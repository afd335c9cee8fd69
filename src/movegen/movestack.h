// The move stack shared by every search, and the move-ordering tables behind its scores.
#pragma once

#include "position/types.h"

constexpr int MOVE_STACK_SLOTS = MAX_PLY * PLY_BLOCK;
constexpr int STOP_MARK = 2147483647;         // after the last move of a whole-side list
constexpr int PROMOTION_PUSH_SCORE = 26900;   // a pawn push onto the last rank

extern int move_from[MOVE_STACK_SLOTS];
extern int move_to[MOVE_STACK_SLOTS];
extern int move_score[MOVE_STACK_SLOTS];
extern int engine_list_end;
extern int opponent_list_end;
extern int gen_from;
extern int gen_to;
extern int engine_captures_king;
extern int opponent_captures_king;

extern int mvv_lva[32 * 32];
extern int engine_history[32][128][32][128];
extern int opponent_history[32][128][32][128];
extern int engine_piece_square_order[32][128];
extern int opponent_piece_square_order[32][128];
extern int history_weight[64];

void init_mvv_lva();
void init_history_weight();
void clear_ordering_tables();
void reward_quiet_move(Side side, int piece, int to);
void penalise_quiet_move(Side side, int piece, int to);

#include "movegen/movestack.h"

int move_from[MOVE_STACK_SLOTS];
int move_to[MOVE_STACK_SLOTS];
int move_score[MOVE_STACK_SLOTS];
int engine_list_end;
int opponent_list_end;
int gen_from;
int gen_to;
int engine_captures_king;
int opponent_captures_king;

int mvv_lva[32 * 32];
int engine_history[32][128][32][128];
int opponent_history[32][128][32][128];
int engine_piece_square_order[32][128];
int opponent_piece_square_order[32][128];
int history_weight[64];

// Temporary stand-ins until move generation lands.
void init_mvv_lva() {}
void init_history_weight() {}
void clear_ordering_tables() {}
void reward_quiet_move(Side, int, int) {}
void penalise_quiet_move(Side, int, int) {}

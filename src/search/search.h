// The node searches, quiescence searches and exchange tests. Engine-to-move routines take
// (alpha, beta, ...); opponent-to-move routines take the upper bound first.
#pragma once

int search_engine_node(int alpha, int beta, int material);
int search_opponent_node(int beta, int alpha, int material);
int quiesce_engine(int alpha, int beta, int material);
int quiesce_opponent(int beta, int alpha, int material);
int exchange_opponent_first(int upper, int lower, int m, int sq);
int exchange_engine_first(int lower, int upper, int m, int sq);
void gen_engine_captures_to(int sq);
int cannot_reach_king(int piece, int sq, int king);

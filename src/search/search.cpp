#include "search/search.h"

// Temporary stand-ins until the tree search lands.
int search_engine_node(int, int beta, int) { return beta; }
int search_opponent_node(int, int alpha, int) { return alpha; }
int quiesce_engine(int, int beta, int) { return beta; }
int quiesce_opponent(int, int alpha, int) { return alpha; }
int exchange_opponent_first(int, int lower, int, int) { return lower; }
int exchange_engine_first(int lower, int, int, int) { return lower; }
void gen_engine_captures_to(int) {}
int cannot_reach_king(int, int, int) { return 0; }

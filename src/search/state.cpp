/*
 * Holds the search's bookkeeping as plain globals, zero before any code runs; every caller shares
 * them, so two searches cannot run at once.
 */
#include "search/state.h"

int ply;
int iteration_depth;

int in_check[MAX_PLY];
int null_move_active[MAX_PLY];
uint64_t key_history[MAX_PLY];
int static_eval[128];
int killer1_from[MAX_PLY];
int killer1_to[MAX_PLY];
int killer2_from[MAX_PLY];
int killer2_to[MAX_PLY];
// One row per ply lets a parent put its move before its child's line.
int pv_from[MAX_PLY][MAX_PLY];
int pv_to[MAX_PLY][MAX_PLY];

int node_count;
int sel_depth;
int stalemate_check;
int pv_end;
int search_aborted;

int futility_margin[64];
int razor_margin[64];
int lmr_reduction[256][256];
int lmp_limit[2][256];

// Temporary stand-ins until the search bookkeeping lands.
void init_search_tables() {}
int pick_best_move() { return 0; }
void update_pv(int, int) {}
void update_killers(int, int) {}

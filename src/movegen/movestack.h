// The move stack shared by every search, and the move-ordering tables behind its scores.
#pragma once

#include "position/pages.h"
#include "position/types.h"

constexpr int MOVE_STACK_SLOTS = MAX_PLY * PLY_BLOCK;
constexpr int STOP_MARK = 2147483647;        // after the last move of a whole-side list
constexpr int PROMOTION_PUSH_SCORE = 26900;  // a pawn push onto the last rank

// Constant tables, filled once at start-up and read freely by every thread afterwards.
// Capture score by attacker code * 32 + victim code; 0 unless they are of different sides.
extern int mvv_lva[32 * 32];
extern int history_weight[64];  // by remaining depth d: min(d*d, 400)
// The move-ordering tables all search threads share: what one thread learns about quiet moves
// orders the others' searches too, and one copy of 128 MiB serves any number of threads.
struct OrderingTables {
    // Quiet-move history, [previous move's piece][previous move's to][piece][to]. Zero when
    // taken; the program writes them only through reward_quiet_move and penalise_quiet_move (what
    // else writes them must zero it itself: clear skips tables those two never wrote).
    int engine_history[32][128][32][128];
    int opponent_history[32][128][32][128];
    int engine_piece_square_order[32][128];
    int opponent_piece_square_order[32][128];
    // Set by every history update and cleared with the tables: 128 MiB that nothing was written
    // to since the last clear need no clearing.
    bool history_written_since_clear;
    // The history tables' pages are all in memory, or the warmer is making them so (touched since
    // taken or since the last clear).
    bool history_resident;
    // Makes both history tables resident in the background; stopped before they are cleared.
    PageWarmer warmer;

    // Zeroes both history tables and both piece-square order tables (the histories only when
    // written since the last clear).
    void clear();
    // Starts making both history tables resident without changing them, on the warmer's thread
    // (see PageWarmer).
    void touch();
};
// Zero-filled tables on pages of their own (large pages where the kernel has them), to be destroyed
// (stopping the warmer) before their pages are given back.
OrderingTables* take_ordering_tables();

// Fills mvv_lva (start-up and every game restart).
void init_mvv_lva();
// Fills history_weight.
void init_history_weight();

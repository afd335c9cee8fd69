// The time manager of the UCI and xboard-2 front-ends: what one move may spend from the clock an
// interface reports. The console and the first xboard version keep the game's own allocation
// (allocate_time).
#pragma once

// A clock as the interface reports it, seconds.
struct ClockReading {
    double time_left = 0;  // on the engine's clock now
    double increment = 0;  // added after each of the engine's moves
    int moves_to_go = 0;   // moves until the clock gets more time; 0: none (sudden death, increment)
    double overhead = 0;   // the interface's cost of one move outside the search ("Move Overhead")
    bool ponder = false;   // the engine may think on the opponent's time
};

// What a move may spend, seconds from the start of the search; soft <= main <= hard.
struct MoveTime {
    double optimum;  // the share of the clock this move is planned to use on average
    double soft;     // no iteration starts after this (the existing rules move it a little)
    double main;     // a falling score may start iterations until this
    double hard;     // the search stops here wherever it is; always leaves the overhead on the clock
};

// Pure: the budgets of one move from the reported clock. The clock is shared over the moves to go
// (a fixed horizon without a control ahead), each future move bringing its increment and costing
// the overhead; no move ever takes more than a part of what is left after the overhead, so a tiny
// clock gives budgets of a millisecond, which the search answers within.
MoveTime plan_move_time(const ClockReading& clock);

struct Control;
// Sets the control's budgets (soft_budget, time_budget, time_cap) and its clock state
// (clock_seconds, increment_seconds) from a reading, as plan_move_time gives them.
void use_move_time(Control& control, const ClockReading& clock);

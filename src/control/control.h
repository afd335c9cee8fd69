// Search control: thinking, the root, time allocation, input polling and pondering.
#pragma once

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

void think();
void allocate_time();
void poll_input();
void choose_expected_reply();
// Milliseconds since process start.
int clock_ms();

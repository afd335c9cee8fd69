#include "control/control.h"

double clock_seconds = 0;
int increment_mode = 1;
int moves_per_control = 60;
int base_minutes = 5;
int increment_seconds = 0;
double time_budget = 0;
double soft_budget = 0;
double time_cap = 0;

// Temporary stand-in until time allocation lands.
void allocate_time() {}

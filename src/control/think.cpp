#include "control/control.h"

int root_score;

#include "driver/driver.h"

// Temporary stand-in until thinking lands: the engine has no move.
void think() { best_from = best_to = 0; }

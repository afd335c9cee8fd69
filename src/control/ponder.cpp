#include "control/control.h"

int ponder_enabled = 1;

#include "position/make.h"

// Temporary stand-in until pondering lands: no reply is ever predicted.
void choose_expected_reply() { expected_from = expected_to = 0; }

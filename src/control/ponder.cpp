#include "control/control.h"

int ponder_enabled = 1;

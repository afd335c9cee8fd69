#include "control/control.h"

int root_score;

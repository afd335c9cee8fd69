// Move text out, in the real board's coordinates whichever colour the engine plays: a routine of
// the control record (Searcher::move_to_text).
#pragma once

#include "control/control.h"

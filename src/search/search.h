// The node searches, quiescence searches and exchange tests: routines of the search thread's
// record (search/state.h).
#pragma once

#include "search/state.h"

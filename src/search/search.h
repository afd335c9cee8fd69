// The node searches, quiescence searches and exchange tests: routines of the search thread's
// record (search/search_thread.h).
#pragma once

#include "search/search_thread.h"

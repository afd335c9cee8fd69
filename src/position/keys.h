// Zobrist keys.
#pragma once

#include <cstdint>

#include "position/position.h"

// Fills zobrist bit-exactly from the fixed-seed generator (book and learn files depend on it).
void fill_zobrist();

// The whole-side passes as templates, for code of this subsystem that must not poll input
// (the move-count walker). Everything else calls the named entry points of movegen.h.
#pragma once

#include "position/types.h"

// Whole-side pass of all moves of side S at the current ply, without the input poll.
template <Side S>
void generate_moves();
// Whole-side pass of captures and promotion pushes of side S at the current ply.
template <Side S>
void generate_captures();

extern template void generate_moves<Side::Engine>();
extern template void generate_moves<Side::Opponent>();
extern template void generate_captures<Side::Engine>();
extern template void generate_captures<Side::Opponent>();

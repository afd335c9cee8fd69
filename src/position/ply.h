// Where the search stands: its current ply, the depth of the iteration and its stop flag. Kept
// with the position because make/unmake, the keys, the attack tests, the table and the generators
// all index by ply and read the depth.
#pragma once

extern int ply;              // 1 at the root
extern int iteration_depth;  // ply at which quiescence takes over
extern int search_aborted;   // 0 running, 1 stop, 2 stop for a take-back typed while pondering

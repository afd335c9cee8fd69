/*
 * Defines the search's shared progress markers, all zero at program start.
 */
#include "position/ply.h"

int ply;
int iteration_depth;
int search_aborted;

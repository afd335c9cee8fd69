/*
 * Five parallel arrays, zero at start; one index describes one entry.
 */
#include "position/learn.h"

int64_t learn_key[LEARN_ENTRIES];
int learn_score[LEARN_ENTRIES];
int learn_depth[LEARN_ENTRIES];
int learn_from[LEARN_ENTRIES];
int learn_to[LEARN_ENTRIES];

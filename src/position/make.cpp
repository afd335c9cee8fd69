#include "position/make.h"

int moved_to[128];
int moved_piece[128];
int expected_from;
int expected_to;
int expected_mover;
int expected_victim;

/*
 * Defines the shared game state; the plain integers start at zero.
 */
#include "position/game.h"

int move_number;
int best_from;
int best_to;
int opponent_from;
int opponent_to;
int pondering;
int choosing_expected_reply;
int force_mode;
RealGame real_game;

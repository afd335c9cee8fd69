#include "position/attack.h"

int can_attack[23][128][128];
int ray_step_table[155];
int checker_sq[MAX_PLY];

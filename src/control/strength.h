// The strength dial: a weaker engine for people and bots (UCI_LimitStrength, UCI_Elo). A rating
// becomes a node limit per move and a random bonus on every root move's score, fresh for each
// search, so that a lower rating both sees less and sometimes prefers a worse move.
#pragma once

#include <cstdint>

#include "control/control.h"

// The ratings the dial offers (the low end is where other engines' dials start, so that a match
// against one at the same number measures the calibration).
constexpr int STRENGTH_ELO_MIN = 1350;
constexpr int STRENGTH_ELO_MAX = 1900;

struct StrengthDial {
    bool limited = false;        // off: full strength, nothing below applies
    int elo = STRENGTH_ELO_MAX;  // kept within STRENGTH_ELO_MIN..STRENGTH_ELO_MAX
};

// What a rating means for one search.
struct StrengthSettings {
    int nodes;        // node limit per move
    int bonus_range;  // each root move's score gains 0..bonus_range centipawns
};
// The settings of a rating (clamped to the dial's range first); higher ratings never get fewer
// nodes or a wider bonus.
StrengthSettings strength_settings(int elo);

// Control::begin_weakened_search and end_weakened_search prepare the next search for a dial and
// undo it (control.h).

// The bonus a root move leading to the position `key` gets in a search seeded with `seed`:
// 0..range, the same for the same move throughout one search.
int root_move_bonus(uint64_t key, uint64_t seed, int range);

// A seed that differs from one call to the next and from one run to the next.
uint64_t fresh_strength_seed();

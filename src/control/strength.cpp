#include "control/strength.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "book/book.h"
#include "position/keys.h"
#include "search/search.h"

namespace {

// Calibration (see the README): nodes double every ELO_PER_DOUBLING points from NODES_AT_MIN, and
// the root bonus shrinks linearly from BONUS_AT_MIN to nothing at BONUS_ZERO_ELO.
constexpr int NODES_AT_MIN = 1300;
constexpr double ELO_PER_DOUBLING = 88.0;
constexpr int BONUS_AT_MIN = 100;
constexpr int BONUS_ZERO_ELO = 1600;

uint64_t mix(uint64_t x) {
    // splitmix64's finaliser: every input bit reaches every output bit.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// The root's child search with the move's bonus: the child is searched in the window moved down by
// the bonus, so that what comes back plus the bonus is a true bound in the root's window.
int search_with_bonus(Searcher& record, int beta, int alpha, int material) {
    // Mates pass through as they are.
    const Control& control = *record.control;
    const auto unbiased = control.strength_unbiased_child;
    if (alpha <= -MATE_BOUND || beta >= MATE_BOUND) return unbiased(record, beta, alpha, material);
    const int bonus = root_move_bonus(record.hash_key, control.strength_seed, control.strength_bonus_range);
    const int v = unbiased(record, beta - bonus, alpha - bonus, material);
    if (v <= -MATE_BOUND || v >= MATE_BOUND) return v;
    return v + bonus;
}

}  // namespace

StrengthSettings strength_settings(int elo) {
    elo = std::clamp(elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
    const double doublings = (elo - STRENGTH_ELO_MIN) / ELO_PER_DOUBLING;
    StrengthSettings s;
    s.nodes = static_cast<int>(NODES_AT_MIN * std::exp2(doublings));
    s.bonus_range = elo >= BONUS_ZERO_ELO
                        ? 0
                        : BONUS_AT_MIN * (BONUS_ZERO_ELO - elo) / (BONUS_ZERO_ELO - STRENGTH_ELO_MIN);
    return s;
}

int root_move_bonus(uint64_t key, uint64_t seed, int range) {
    if (range <= 0) return 0;
    return static_cast<int>(mix(key ^ mix(seed)) % static_cast<uint64_t>(range + 1));
}

uint64_t fresh_strength_seed() {
    static uint64_t calls = 0;
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return mix(static_cast<uint64_t>(now) + mix(++calls));
}

void Control::begin_weakened_search(const StrengthDial& dial, SearchLimits& limits, uint64_t seed) {
    if (!dial.limited) return;
    const StrengthSettings s = strength_settings(dial.elo);
    if (limits.nodes == 0 || limits.nodes > s.nodes) limits.nodes = s.nodes;
    strength_seed = seed;
    strength_bonus_range = s.bonus_range;
    strength_unbiased_child = main.root_child_search;
    if (s.bonus_range > 0) main.root_child_search = search_with_bonus;
    if (book != nullptr) {
        strength_kept_learning = book->learning_on;
        book->learning_on = false;
    }
    weakened = true;
}

void Control::end_weakened_search() {
    if (!weakened) return;
    main.root_child_search = strength_unbiased_child;
    if (book != nullptr) book->learning_on = strength_kept_learning;
    weakened = false;
}

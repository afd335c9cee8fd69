#include "eval/tables.h"

#include <cstdlib>

#include "eval/eval.h"

uint8_t king_adjacent[PAIR_SPAN * PAIR_SPAN];
int16_t king_tropism[PAIR_SPAN * PAIR_SPAN];

// Fills king_adjacent and king_tropism for every pair of squares 21..98 (border squares included,
// which no reader asks for). Idempotent; rerun at every start-up of the driver.
void init_square_tables() {
    for (int a = FIRST_SQUARE; a <= LAST_SQUARE; ++a)
        for (int b = FIRST_SQUARE; b <= LAST_SQUARE; ++b) {
            const int step = std::abs(a - b);
            king_adjacent[a * PAIR_SPAN + b] = step == 1 || step == 9 || step == 10 || step == 11;
            const int fd = std::abs(a % 10 - b % 10);
            const int rd = std::abs(a / 10 - b / 10);
            const int near = 14 - fd - rd;
            king_tropism[a * PAIR_SPAN + b] = static_cast<int16_t>((near * near / 16) * 40 - 320);
        }
}

#include "control/mate.h"

int mate_moves(int score) {
    if (score > MATE_BOUND) {
        const int ply = (MATE_BASE - score) / MATE_PLY_STEP;  // the engine takes the king at 2N + 1
        return ply > 2 ? (ply - 1) / 2 : 1;
    }
    if (score < -MATE_BOUND) {
        const int ply = (score + MATED_BASE) / MATE_PLY_STEP;  // the opponent takes it at 2N + 2
        return -(ply > 3 ? (ply - 2) / 2 : 1);
    }
    return 0;
}

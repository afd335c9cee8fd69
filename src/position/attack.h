// Attack tables and king-attack tests.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/types.h"

// Attack tables, filled once at start-up (build_attack_tables) and constant afterwards: every
// thread reads them freely.
// 1 if the piece code on the first square could reach the second on an empty board. Bytes keep
// the table small enough to stay in the cache of the exchange and check tests.
extern uint8_t can_attack[23][128][128];
// Unit step of the straight line through two squares, indexed by (to - from) + 77; 0 if none.
extern int ray_step_table[155];
inline int ray_step(int difference) { return ray_step_table[difference + 77]; }

// The piece codes (one bit each) that reach a square lying `difference` away on an empty board,
// indexed like ray_step. On the board's own squares this is exact for knights, kings and pawns; for
// a rook, bishop or queen a difference can also join two squares that lie on no common line, but the
// walk along the line that a slider's attack needs anyway then meets a border cell, which is never
// empty. Small enough to stay in the first-level cache, unlike can_attack.
extern uint32_t reach_by_difference[155];
// The piece `code` on `from` could reach `to` (both on the board): exact for a knight, king or pawn,
// to be confirmed by the walk along the line for a slider.
inline bool may_reach(int code, int from, int to) {
    return (reach_by_difference[to - from + 77] >> code) & 1;
}

// Rooks, bishops and queens of both sides: their attack needs an empty line, the others' does not.
constexpr bool is_slider(int code) {
    return code == ENGINE_ROOK || code == ENGINE_BISHOP || code == ENGINE_QUEEN || code == OPPONENT_ROOK ||
           code == OPPONENT_BISHOP || code == OPPONENT_QUEEN;
}

// True if the piece `code` on `from` reaches `to` on the board as it stands (both on the board):
// the difference table first, then for a slider every cell strictly between must be empty.
inline bool Position::piece_reaches(int code, int from, int to) const {
    if (!may_reach(code, from, to)) return false;
    if (!is_slider(code)) return true;
    const int step = ray_step(to - from);
    for (int sq = from + step; sq != to; sq += step)
        if (board[sq] != EMPTY) return false;
    return true;
}

// Fills can_attack and ray_step from the border cells of the board (same tables on every call).
void build_attack_tables();

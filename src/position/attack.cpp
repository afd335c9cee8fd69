#include "position/attack.h"

#include <cstring>
#include <initializer_list>

#include "position/board.h"
#include "position/position.h"

uint8_t can_attack[23][128][128];
int ray_step_table[155];
uint32_t reach_by_difference[155];

namespace {

constexpr int KNIGHT_STEPS[8] = {21, 12, -8, -19, -21, -12, 8, 19};
constexpr int STRAIGHT_STEPS[4] = {10, -10, -1, 1};
constexpr int DIAGONAL_STEPS[4] = {9, -9, -11, 11};

// Marks every square along the ray from `from` in direction `step` for the two sliders of that
// direction on each side; the first square also for both kings and, on a diagonal, for the pawn
// that captures that way.
// The empty board: border cells around the 64 squares of the playing area.
struct EmptyBoard {
    int cells[BOARD_CELLS];
    EmptyBoard() {
        for (int sq = 0; sq < BOARD_CELLS; ++sq) {
            const int file = sq % 10;
            const int row = sq / 10;
            cells[sq] = file >= 1 && file <= 8 && row >= 2 && row <= 9 ? EMPTY : BORDER;
        }
    }
};

void mark_ray(const int (&board)[BOARD_CELLS], int from, int step, int engine_slider, int opponent_slider,
              int first_step_pawn) {
    for (int sq = from + step; sq >= FIRST_SQUARE && sq <= LAST_SQUARE && board[sq] != BORDER; sq += step) {
        can_attack[engine_slider][from][sq] = 1;
        can_attack[opponent_slider][from][sq] = 1;
        can_attack[ENGINE_QUEEN][from][sq] = 1;
        can_attack[OPPONENT_QUEEN][from][sq] = 1;
        if (sq == from + step) {
            can_attack[ENGINE_KING][from][sq] = 1;
            can_attack[OPPONENT_KING][from][sq] = 1;
            if (first_step_pawn != 0) can_attack[first_step_pawn][from][sq] = 1;
        }
    }
}
}  // namespace

// Is the king of the side other than Attacker attacked by a piece of Attacker? Tries the piece
// cached for this ply first, then scans Attacker's list; a hit from the list is cached.
template <Side Attacker>
int Position::king_attacked() {
    constexpr int AttackerBit = Attacker == Side::Engine ? ENGINE_BIT : OPPONENT_BIT;
    const int king = Attacker == Side::Engine ? opponent_king_sq : engine_king_sq;

    // The piece that gave check last time at this ply usually does so again.
    const int cached = checker_sq[ply];
    const int cached_code = board[cached];
    if ((cached_code & AttackerBit) && piece_reaches(cached_code, cached, king)) return 1;

    // Every list entry that still holds a piece of the attacker (stale entries are skipped).
    const int* entry = Attacker == Side::Engine ? engine_pieces : opponent_pieces;
    const int* end = Attacker == Side::Engine ? engine_pieces_end : opponent_pieces_end;
    for (; entry != end; ++entry) {
        const int sq = *entry;
        const int code = board[sq];
        if ((code & AttackerBit) && piece_reaches(code, sq, king)) {
            checker_sq[ply] = sq;
            return 1;
        }
    }
    return 0;
}

void build_attack_tables() {
    const EmptyBoard empty;
    const int(&board)[BOARD_CELLS] = empty.cells;
    std::memset(can_attack, 0, sizeof can_attack);
    // Off-board squares among 21..98 get entries too; nothing reads them.
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) {
        for (int step : KNIGHT_STEPS) {
            if (board[sq + step] == BORDER) continue;
            can_attack[ENGINE_KNIGHT][sq][sq + step] = 1;
            can_attack[OPPONENT_KNIGHT][sq][sq + step] = 1;
        }
        for (int step : STRAIGHT_STEPS) mark_ray(board, sq, step, ENGINE_ROOK, OPPONENT_ROOK, 0);
        for (int step : DIAGONAL_STEPS) {
            // Engine pawns capture upwards (+9, +11), opponent pawns downwards (-9, -11).
            const int pawn = step > 0 ? ENGINE_PAWN : OPPONENT_PAWN;
            mark_ray(board, sq, step, ENGINE_BISHOP, OPPONENT_BISHOP, pawn);
        }
    }

    std::memset(reach_by_difference, 0, sizeof reach_by_difference);
    for (int from = FIRST_SQUARE; from <= LAST_SQUARE; ++from) {
        if (board[from] == BORDER) continue;
        for (int to = FIRST_SQUARE; to <= LAST_SQUARE; ++to) {
            if (board[to] == BORDER) continue;
            for (int code = 0; code < 23; ++code)
                if (can_attack[code][from][to]) reach_by_difference[to - from + 77] |= 1u << code;
        }
    }

    std::memset(ray_step_table, 0, sizeof ray_step_table);
    for (int k = 1; k <= 7; ++k) {
        for (int unit : {10, 1, 9, 11}) {
            ray_step_table[77 + unit * k] = unit;
            ray_step_table[77 - unit * k] = -unit;
        }
    }
}

int Position::opponent_king_attacked() { return king_attacked<Side::Engine>(); }
int Position::engine_king_attacked() { return king_attacked<Side::Opponent>(); }

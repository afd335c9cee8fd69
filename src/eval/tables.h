// Constant tables of the static evaluation: square bonuses, mobility, pawn bonuses, king-attack
// scaling, and the two square-pair tables filled at start-up.
#pragma once

#include <array>

#include "position/types.h"

// Every square number 0..119 (the playing area and the border rows around it).
constexpr int SQUARE_SPAN = 120;
using SquareTable = std::array<int, SQUARE_SPAN>;
// A square table seen by each side: [Engine] at the square itself, [Opponent] at the square
// mirrored across the middle rank, so both read their own back rank as rank 1.
using SidedTable = std::array<SquareTable, 2>;

template <Side S>
constexpr int side_index = S == Side::Engine ? 0 : 1;

namespace eval_detail {

// Same file, rank 9 - r, for every square 0..119: looked up rather than computed, since the
// evaluation mirrors squares inside its per-piece and per-pawn code.
constexpr std::array<int, SQUARE_SPAN> mirrored_squares() {
    std::array<int, SQUARE_SPAN> m{};
    for (int sq = 0; sq < SQUARE_SPAN; ++sq) m[sq] = 10 * (11 - sq / 10) + sq % 10;
    return m;
}
inline constexpr std::array<int, SQUARE_SPAN> MIRRORED_SQUARES = mirrored_squares();

}  // namespace eval_detail

// Same file, rank 9 - r: the square as its owner sees it when the owner is the opponent.
constexpr int mirror_square(int sq) { return eval_detail::MIRRORED_SQUARES[sq]; }

// The square as the pieces of S see it (their back rank is rank 1).
template <Side S>
constexpr int own_view(int sq) {
    if constexpr (S == Side::Engine)
        return sq;
    else
        return mirror_square(sq);  // the opponent's back rank is the board's top row
}

// own_view<S>(sq) <= 88 (S's ranks 1 to 7) for a square on files a to h, without the mirror.
template <Side S>
constexpr bool below_own_eighth(int sq) {
    if constexpr (S == Side::Engine)
        return sq <= 88;
    else
        return sq >= 31;
}

namespace eval_detail {

// Builds a square table from an 8 x 8 grid written top rank first (rank 8 ... rank 1, a ... h).
constexpr SidedTable sided_from_grid(const int (&grid)[8][8]) {
    SidedTable t{};
    for (int rank = 1; rank <= 8; ++rank)
        for (int file = 0; file < 8; ++file) {
            const int sq = 10 * rank + file + 11;
            t[0][sq] = grid[8 - rank][file];
            t[1][mirror_square(sq)] = grid[8 - rank][file];
        }
    return t;
}

// The same row of eight values on the listed ranks, 0 elsewhere.
constexpr SidedTable sided_from_rows(const int (&row)[8], int first_rank, int last_rank) {
    int grid[8][8]{};
    for (int rank = first_rank; rank <= last_rank; ++rank)
        for (int file = 0; file < 8; ++file) grid[8 - rank][file] = row[file];
    return sided_from_grid(grid);
}

// clang-format off
// Grids are written as the board is seen from the owner's side: rank 8 first, files a to h.
constexpr int KNIGHT_GRID[8][8] = {
    {-135,  -25,  -15,  -10,  -10,  -15,  -25, -135},  // rank 8
    { -20,  -10,    0,    5,    5,    0,  -10,  -20},  // rank 7
    {  -5,    5,   15,   20,   20,   15,    5,   -5},  // rank 6
    {  -5,    5,   15,   20,   20,   15,    5,   -5},  // rank 5
    { -10,    0,   10,   15,   15,   10,    0,  -10},  // rank 4
    { -20,  -10,    0,    5,    5,    0,  -10,  -20},  // rank 3
    { -35,  -25,  -15,  -10,  -10,  -15,  -25,  -35},  // rank 2
    { -55,  -45,  -35,  -30,  -30,  -35,  -45,  -55},  // rank 1
};

constexpr int BISHOP_GRID[8][8] = {
    {  -8,   -8,   -6,   -4,   -4,   -6,   -8,   -8},  // rank 8
    {  -8,    0,   -2,    0,    0,   -2,    0,   -8},  // rank 7
    {  -6,   -2,    4,    2,    2,    4,   -2,   -6},  // rank 6
    {  -4,    0,    2,    8,    8,    2,    0,   -4},  // rank 5
    {  -4,    0,    2,    8,    8,    2,    0,   -4},  // rank 4
    {  -6,   -2,    4,    2,    2,    4,   -2,   -6},  // rank 3
    {  -8,    0,   -2,    0,    0,   -2,    0,   -8},  // rank 2
    { -18,  -18,  -16,  -14,  -14,  -16,  -18,  -18},  // rank 1
};

constexpr int KING_MG_GRID[8][8] = {
    { -40,  -30,  -50,  -70,  -70,  -50,  -30,  -40},  // rank 8
    { -30,  -20,  -40,  -60,  -60,  -40,  -20,  -30},  // rank 7
    { -20,  -10,  -30,  -50,  -50,  -30,  -10,  -20},  // rank 6
    { -10,    0,  -20,  -40,  -40,  -20,    0,  -10},  // rank 5
    {   0,   10,  -10,  -30,  -30,  -10,   10,    0},  // rank 4
    {  10,   20,    0,  -20,  -20,    0,   20,   10},  // rank 3
    {  30,   40,   20,    0,    0,   20,   40,   30},  // rank 2
    {  40,   50,   30,   10,   10,   30,   50,   40},  // rank 1
};

constexpr int KING_EG_GRID[8][8] = {
    { -60,  -30,  -20,  -20,  -20,  -20,  -30,  -60},  // rank 8
    { -10,   20,   30,   30,   30,   30,   20,  -10},  // rank 7
    {   5,   30,   40,   40,   40,   40,   30,    5},  // rank 6
    {  -5,   20,   30,   30,   30,   30,   20,   -5},  // rank 5
    { -15,   10,   20,   25,   25,   20,   10,  -15},  // rank 4
    { -20,    0,   10,   15,   15,   10,    0,  -20},  // rank 3
    { -20,    0,    5,    5,    5,    5,    0,  -20},  // rank 2
    { -60,  -30,  -20,  -10,  -10,  -20,  -30,  -60},  // rank 1
};

constexpr int OUTPOST_GRID[8][8] = {
    {   0,    0,    0,    0,    0,    0,    0,    0},  // rank 8
    {   0,    0,    0,    0,    0,    0,    0,    0},  // rank 7
    {   0,    0,    4,    5,    5,    4,    0,    0},  // rank 6
    {   0,    2,    5,   10,   10,    5,    2,    0},  // rank 5
    {   0,    2,    5,   10,   10,    5,    2,    0},  // rank 4
    {   0,    0,    0,    0,    0,    0,    0,    0},  // rank 3
    {   0,    0,    0,    0,    0,    0,    0,    0},  // rank 2
    {   0,    0,    0,    0,    0,    0,    0,    0},  // rank 1
};

// clang-format on

constexpr int ROOK_ROW[8] = {-6, -3, 0, 3, 3, 0, -3, -6};
constexpr int QUEEN_ROW[8] = {-5, -5, -5, -5, -5, -5, -5, -5};
constexpr int PAWN_ROW[8] = {-300, -100, 0, 100, 100, 0, -100, -300};

}  // namespace eval_detail

// Square tables in score points (multiplied by 20 where used), owner's view.
inline constexpr SidedTable knight_square_table = eval_detail::sided_from_grid(eval_detail::KNIGHT_GRID);
inline constexpr SidedTable bishop_square_table = eval_detail::sided_from_grid(eval_detail::BISHOP_GRID);
inline constexpr SidedTable rook_square_table = eval_detail::sided_from_rows(eval_detail::ROOK_ROW, 1, 8);
inline constexpr SidedTable queen_square_table = eval_detail::sided_from_rows(eval_detail::QUEEN_ROW, 1, 1);
inline constexpr SidedTable king_mg_square_table = eval_detail::sided_from_grid(eval_detail::KING_MG_GRID);
inline constexpr SidedTable king_eg_square_table = eval_detail::sided_from_grid(eval_detail::KING_EG_GRID);
// Score points; 80 times for knights, 40 times for bishops, rooks and queens.
inline constexpr SidedTable outpost_table = eval_detail::sided_from_grid(eval_detail::OUTPOST_GRID);
// Twentieths; the same on ranks 2 to 7.
inline constexpr SidedTable pawn_square_table = eval_detail::sided_from_rows(eval_detail::PAWN_ROW, 2, 7);

// Mobility bonuses in twentieths, indexed by the number of safe targets.
inline constexpr int knight_mobility_mg[9] = {-296, -195, -93, 0, 93, 195, 242, 296, 296};
inline constexpr int knight_mobility_eg[9] = {-257, -180, -100, -22, 54, 132, 171, 210, 210};
inline constexpr int bishop_mobility_mg[14] = {-195, -85, 23,  132, 242, 351, 445,
                                               507,  554, 578, 593, 609, 617, 625};
inline constexpr int bishop_mobility_eg[14] = {-234, -125, -15, 93,  203, 312, 406,
                                               468,  507,  539, 554, 570, 578, 585};
inline constexpr int rook_mobility_mg[15] = {-156, -109, -62, -15, 31,  78,  109, 148,
                                             179,  203,  210, 218, 226, 234, 242};
inline constexpr int rook_mobility_eg[15] = {-281, -148, -23, 101, 226, 359, 484, 617,
                                             742,  828,  867, 890, 906, 914, 921};
inline constexpr int queen_mobility_mg[28] = {-445, -185, -33, 75,  159, 227, 285, 335, 379, 418,
                                              454,  487,  517, 545, 571, 595, 617, 639, 659, 678,
                                              697,  714,  731, 747, 762, 777, 791, 805};
inline constexpr int queen_mobility_eg[28] = {-600, -184, 59,   232,  366,  475,  568,  648,  718,  782,
                                              839,  891,  939,  983,  1025, 1064, 1100, 1134, 1167, 1197,
                                              1227, 1255, 1281, 1307, 1331, 1355, 1378, 1399};

// Multiplier of the attack weight on a king, by the number of pieces attacking its zone.
inline constexpr int king_attack_scale[18] = {0,  0,  32, 49, 58, 63, 66, 68, 69,
                                              69, 69, 69, 69, 69, 69, 69, 69, 69};

// Pawn bonuses in twentieths, by the pawn's rank counted from its owner's side.
inline constexpr int pawn_phalanx_bonus[9] = {0, 0, 0, 30, 120, 250, 500, 700, 0};
inline constexpr int pawn_defended_bonus[9] = {0, 0, 0, 120, 100, 140, 300, 650, 0};

// Square-pair tables, entry [a * 99 + b] for squares a, b in 21..98 (others 0); filled by
// init_square_tables. king_adjacent: 1 if b is one king step from a. king_tropism: closeness of
// b to a in twentieths, 160 on the square itself down to -320 far away.
constexpr int PAIR_SPAN = 99;
// Narrow elements keep both tables in the first-level cache of the evaluation.
// Filled once at start-up (init_square_tables) and constant afterwards.
extern uint8_t king_adjacent[PAIR_SPAN * PAIR_SPAN];
extern int16_t king_tropism[PAIR_SPAN * PAIR_SPAN];

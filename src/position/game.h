// Game counters: the move number, the engine's chosen move, the opponent's typed move and the
// pondering marks. Game state like the board, read by the book, control and the driver.
#pragma once

extern int move_number;
extern int best_from;
extern int best_to;
extern int opponent_from;
extern int opponent_to;
extern int pondering;
extern int choosing_expected_reply;
// 1 after the console's "force": moves of both sides are entered without thinking, on a board
// that stands with white as the engine side.
extern int force_mode;

// Real colours.
constexpr int WHITE = 0;
constexpr int BLACK = 1;

// What a FEN says beside the placement, kept together so that a set-up, a history entry and a
// take-back each copy it whole.
struct RealGame {
    int side_to_move = WHITE;    // WHITE or BLACK
    int castling = 0;            // rights still held, as a FEN writes them (bits K=1, Q=2, k=4, q=8)
    int en_passant_square = -1;  // square a pawn may capture on, as file + 8 * rank (0 = a1), -1 none
    int halfmove_clock = 0;      // plies since the last capture or pawn move
    int fullmove_number = 1;     // 1 at the start, +1 after each black move
};
extern RealGame real_game;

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

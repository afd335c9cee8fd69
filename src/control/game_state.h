// The game's state beside the board: the move counter, the moves chosen, typed and expected, the
// pondering marks, force mode, the promotion choice and the one history of positions. The game
// owns it once for the program (the game floor's Game); the main search thread's control reads
// and writes it through a pointer the game sets, and the helper threads have none.
#pragma once

#include "position/history.h"
#include "position/types.h"

struct GameState {
    // The engine's move number in this game (the console's counter; a protocol's from the FEN).
    int move_number = 0;
    // The engine's chosen move (0, 0 for none), written by think.
    int best_from = 0;
    int best_to = 0;
    // The opponent's typed (or, in a ponder search, read) move.
    int opponent_from = 0;
    int opponent_to = 0;
    // The predicted opponent reply put on the board for pondering, and what stood on its squares.
    int expected_from = 0;
    int expected_to = 0;
    int expected_mover = 0;
    int expected_victim = 0;
    // 1 while a search runs on the opponent's time; 1 while the expected reply is being chosen.
    int pondering = 0;
    int choosing_expected_reply = 0;
    // 1 after the console's "force": moves of both sides are entered without thinking, on a board
    // that stands with white as the engine side.
    int force_mode = 0;
    // The code an opponent pawn's move text promotes to (apply_game_move's promotion).
    int promotion_piece = OPPONENT_QUEEN;

    // The game's one history of positions. The root search's repetition test reads it from every
    // thread: nothing writes it while a search runs.
    PositionHistory history;
};

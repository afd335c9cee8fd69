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

    // ---- The clock and the time control (seconds unless named otherwise) ----
    // They survive new games. The engine's clock is written only by the three routines below.
    double clock_seconds = 0;
    int increment_mode = 1;      // 1: the whole game on the clock plus an increment a move
    int moves_per_control = 60;  // else: moves per period
    double base_seconds = 300;   // a period's time, added to the clock as each new period begins
    int increment_seconds = 0;
    // The clock as it reads now: what the console's "level" and "time" or a front-end's clock
    // says, or what force mode charges for an entered move.
    void set_clock(double seconds) { clock_seconds = seconds; }
    // After a move of the engine's that took `spent` seconds (0 for a move played at once): the
    // increment comes back.
    void charge_move(double spent) { clock_seconds = clock_seconds + increment_seconds - spent; }
    // A new period of a moves-per-period control begins: its time is added.
    void start_period() { clock_seconds += base_seconds; }

    // The game's one history of positions.
    PositionHistory history;
    // What every thread's root repetition test reads during a search: the history's window as it
    // stood when the search began (think copies it, 13 KB). The history itself may change meanwhile:
    // a front-end checking a thinking line plays the line's moves on the game and takes them back.
    PositionHistory searched_history;
};

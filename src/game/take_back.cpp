// Taking moves back from the game's one history: the console's full moves and the protocols'
// plies.
#include <cstdio>

#include "game/game.h"
#include "position/board.h"
#include "position/position.h"

void Game::start_game_history() {
    // Repetitions count within this game only: a new position starts a new history.
    history.snapshot_count = 0;
    store_snapshot();
}

bool Game::take_back_move() {
    // Slot 1 holds the position that was set up.
    if (history.snapshot_count < 2) return false;
    --history.snapshot_count;
    real_game = restore_snapshot(history.snapshot_count);
    move_number = real_game.fullmove_number;
    engine_plays(engine_colour);
    return true;
}

void Game::undo_full_move() {
    // The snapshot before the newest one must exist.
    if (history.snapshot_count - 1 < 1) {
        std::printf("couldn't undo a move - at start of game\n");
        return;
    }

    // Back to it.
    --history.snapshot_count;
    restore_snapshot(history.snapshot_count);

    // Show it; it is the opponent's turn one full move earlier.
    print_board();
    --move_number;
    build_opponent_move_list();
}

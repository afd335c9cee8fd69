// The time control every front-end sets: its one record is the clock state of search control.
#include "control/control.h"
#include "game/game.h"

namespace {

// Period length kept while an increment control is in force (its allocation reads no period).
constexpr int INCREMENT_CONTROL_MOVES = 120;

}  // namespace

TimeControl Game::time_control() {
    return {increment_mode ? 0 : moves_per_control, base_seconds, increment_seconds};
}

void Game::set_time_control(const TimeControl& control) {
    increment_mode = control.moves_per_period == 0 ? 1 : 0;
    moves_per_control = increment_mode ? INCREMENT_CONTROL_MOVES : control.moves_per_period;
    base_seconds = control.base_seconds;
    increment_seconds = control.increment_seconds;
}

int Game::moves_to_go(int moves_made) {
    const TimeControl control = time_control();
    if (control.moves_per_period == 0) return 0;
    return control.moves_per_period - moves_made % control.moves_per_period;
}

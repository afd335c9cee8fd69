#include "support/position_fixture.h"

#include <cassert>

#include "game/game.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/types.h"

void clear_position(int colour) { clear_board(colour); }

void put_piece(int sq, int code) {
    assert(sq >= FIRST_SQUARE && sq <= LAST_SQUARE && board[sq] != BORDER);
    board[sq] = code;
}

void finish_position() {
    rebuild_piece_lists();
    compute_keys();
}

void set_position(const char* placement, int colour) {
    [[maybe_unused]] const bool ok = setup_position(placement, colour);
    assert(ok && "bad placement");
}

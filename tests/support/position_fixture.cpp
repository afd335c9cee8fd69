/*
 * Places test positions in the shared record, either whole from a FEN placement or piece by piece,
 * where finish_position must come last because put_piece writes only the board cell.
 */
#include "support/position_fixture.h"

#include <cassert>

#include "game/game.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/types.h"
#include "support/record.h"

void clear_position(int colour) { rec.clear_board(colour); }

void put_piece(int sq, int code) {
    assert(sq >= FIRST_SQUARE && sq <= LAST_SQUARE && rec.board[sq] != BORDER);
    rec.board[sq] = code;
}

void finish_position() {
    rec.rebuild_piece_lists();
    rec.compute_keys();
}

void set_position(const char* placement, int colour) {
    [[maybe_unused]] const bool ok = rec.setup_position(placement, colour);
    assert(ok && "bad placement");
}

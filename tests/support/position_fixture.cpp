/*
 * Places pieces on a record's board in three steps: clear the board, fill cells, then rebuild what
 * is derived from them. set_position does all three from a FEN placement. The forms without a
 * record use the test program's game and its own FEN reader, while those taking a Position parse
 * the text here.
 */
#include "support/position_fixture.h"

#include <cassert>
#include <cstring>

#include "game/game.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/types.h"
#include "support/game_record.h"

void clear_position(int colour) { test_record().clear_board(colour); }

void put_piece(int sq, int code) {
    Game& rec = test_record();
    assert(sq >= FIRST_SQUARE && sq <= LAST_SQUARE && rec.board[sq] != BORDER);
    rec.board[sq] = code;
}

// The piece lists and keys are derived from the cells, so they are stale after put_piece until
// this runs.
void finish_position() {
    Game& rec = test_record();
    rec.rebuild_piece_lists();
    rec.compute_keys();
}

void set_position(const char* placement, int colour) {
    // The call stays outside the assert, so the position is still set up when NDEBUG removes the
    // check.
    [[maybe_unused]] const bool ok = test_record().setup_position(placement, colour);
    assert(ok && "bad placement");
}

void clear_position(Position& record, int colour) { record.clear_board(colour); }

void put_piece(Position& record, int sq, int code) {
    assert(sq >= FIRST_SQUARE && sq <= LAST_SQUARE && record.board[sq] != BORDER);
    record.board[sq] = code;
}

void finish_position(Position& record) {
    record.rebuild_piece_lists();
    record.compute_keys();
}

void set_position(Position& record, const char* placement, int colour) {
    // This also sets engine_colour, which must be in place before square_from_coordinates maps
    // squares for that orientation.
    clear_position(record, colour);
    constexpr const char* LETTERS = "pnbrqk";
    constexpr int ENGINE_CODES[] = {ENGINE_PAWN, ENGINE_KNIGHT, ENGINE_BISHOP,
                                    ENGINE_ROOK, ENGINE_QUEEN,  ENGINE_KING};
    constexpr int OPPONENT_CODES[] = {OPPONENT_PAWN, OPPONENT_KNIGHT, OPPONENT_BISHOP,
                                      OPPONENT_ROOK, OPPONENT_QUEEN,  OPPONENT_KING};
    int rank = 7, file = 0;
    // Stops at a space, so a full FEN works too and only its first field is read.
    for (const char* p = placement; *p != '\0' && *p != ' '; ++p) {
        if (*p == '/') {
            assert(file == 8 && "bad placement");
            --rank;
            file = 0;
        } else if (*p >= '1' && *p <= '8') {
            // In "5ppp" the digit moves file from 0 to 5 and the three pawns bring it to 8, as the
            // check at the end of a rank demands.
            file += *p - '0';
        } else {
            const char* at = std::strchr(LETTERS, *p | 0x20);
            assert(at != nullptr && file < 8 && rank >= 0 && "bad placement");
            const bool white = *p < 'a';
            const int kind = static_cast<int>(at - LETTERS);
            const int sq = record.square_from_coordinates('a' + file, '1' + rank);
            // The piece is the engine's when its colour is the engine's: with colour 1, 'N' is
            // white and becomes OPPONENT_KNIGHT, while 'n' becomes ENGINE_KNIGHT.
            put_piece(record, sq, white == (colour == 0) ? ENGINE_CODES[kind] : OPPONENT_CODES[kind]);
            ++file;
        }
    }
    assert(rank == 0 && file == 8 && "bad placement");
    finish_position(record);
}

#include "support/position_fixture.h"

#include <cassert>
#include <cctype>

#include "position/board.h"
#include "position/keys.h"
#include "position/types.h"

namespace {

// Code of a FEN piece letter whose colour is the engine's (own) or the opponent's.
int code_of(char letter, bool own) {
    switch (std::tolower(static_cast<unsigned char>(letter))) {
        case 'p':
            return own ? ENGINE_PAWN : OPPONENT_PAWN;
        case 'n':
            return own ? ENGINE_KNIGHT : OPPONENT_KNIGHT;
        case 'b':
            return own ? ENGINE_BISHOP : OPPONENT_BISHOP;
        case 'r':
            return own ? ENGINE_ROOK : OPPONENT_ROOK;
        case 'q':
            return own ? ENGINE_QUEEN : OPPONENT_QUEEN;
        case 'k':
            return own ? ENGINE_KING : OPPONENT_KING;
        default:
            assert(false && "bad piece letter");
            return EMPTY;
    }
}

}  // namespace

void clear_position(int colour) {
    engine_colour = colour;
    for (int& cell : board) cell = BORDER;
    for (int row = 20; row <= 90; row += 10)
        for (int f = 1; f <= 8; ++f) board[row + f] = EMPTY;
    board[CASTLE_WHITE_KING_SIDE] = EMPTY;
    board[CASTLE_BLACK_KING_SIDE] = EMPTY;
    castle_rights = 0;
}

void put_piece(int sq, int code) {
    assert(sq >= FIRST_SQUARE && sq <= LAST_SQUARE && board[sq] != BORDER);
    board[sq] = code;
}

void finish_position() {
    rebuild_piece_lists();
    compute_keys();
}

void set_position(const char* placement, int colour) {
    clear_position(colour);
    int rank = 8;
    int file = 0;
    for (const char* p = placement; *p != '\0' && *p != ' '; ++p) {
        const char c = *p;
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            assert(rank >= 1 && file < 8);
            const bool white_piece = std::isupper(static_cast<unsigned char>(c)) != 0;
            const bool own = white_piece == (colour == 0);
            put_piece(square_from_coordinates('a' + file, '0' + rank), code_of(c, own));
            ++file;
        }
    }
    finish_position();
}

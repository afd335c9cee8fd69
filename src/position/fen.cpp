/*
 * Turns FEN text into a board coded by engine and opponent, not by white and black. setup_position
 * clears the board first, because that also sets the engine's colour, then places the pieces and
 * reads the castling field from where the placement stopped. The piece lists and keys are derived
 * last, from the finished board.
 */
#include "position/fen.h"

#include "position/board.h"
#include "position/keys.h"

namespace {

// Code of a FEN piece letter for the engine's side (own) or the opponent's; EMPTY if no piece.
int code_of(char letter, bool own) {
    switch (letter | 0x20) {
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
            return EMPTY;
    }
}

// Moves the caller's pointer to the space or terminator that ends the placement, where
// setup_position goes on reading.
bool place_pieces(const char*& p, int colour) {
    int rank = 8, file = 0;
    for (; *p != '\0' && *p != ' '; ++p) {
        if (*p == '/') {
            if (--rank < 1) return false;
            file = 0;
        } else if (*p >= '1' && *p <= '8') {
            file += *p - '0';
        } else {
            const bool white = *p >= 'A' && *p <= 'Z';
            // With colour 1, 'n' makes both comparisons false; they agree, so it is the engine's
            // knight.
            const int code = code_of(*p, white == (colour == 0));
            if (code == EMPTY || file > 7) return false;
            board[square_from_coordinates('a' + file, '0' + rank)] = code;
            ++file;
        }
    }
    return true;
}

}  // namespace

int fen_piece_code(char letter) {
    const bool white = letter >= 'A' && letter <= 'Z';
    const bool lower = letter >= 'a' && letter <= 'z';
    if (!white && !lower) return EMPTY;
    return code_of(letter, white == (engine_colour == 0));
}

void clear_board(int colour) {
    engine_colour = colour;
    for (int& cell : board) cell = BORDER;
    for (int row = 20; row <= 90; row += 10)
        for (int file = 1; file <= 8; ++file) board[row + file] = EMPTY;
    // Castle codes also serve as `from` values: apply_game_move reads board[from] before it tests
    // for a castle.
    board[CASTLE_WHITE_KING_SIDE] = EMPTY;
    board[CASTLE_BLACK_KING_SIDE] = EMPTY;
    castle_rights = 0;
}

bool setup_position(const char* fen, int colour) {
    clear_board(colour);
    const char* p = fen;
    if (!place_pieces(p, colour)) {
        // Pieces placed before the malformed character must go again.
        clear_board(colour);
        return false;
    }
    // Skip the side to move, then read the engine's castling rights.
    for (int field = 0; field < 2 && *p == ' '; ++field) {
        while (*p == ' ') ++p;
        if (field == 0) {
            while (*p != '\0' && *p != ' ') ++p;
            continue;
        }
        const char king_side = colour == 0 ? 'K' : 'k';
        const char queen_side = colour == 0 ? 'Q' : 'q';
        for (; *p != '\0' && *p != ' '; ++p) {
            // For colour 1, "KQkq" sets bit 1 at 'k' and bit 2 at 'q', giving 3.
            if (*p == king_side) castle_rights |= 1;
            if (*p == queen_side) castle_rights |= 2;
        }
    }
    rebuild_piece_lists();
    compute_keys();
    return true;
}

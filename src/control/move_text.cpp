// Move text out, in the real board's coordinates whichever colour the engine plays.

#include <cstring>

#include "control/control.h"
#include "position/board.h"
#include "position/types.h"

// A square is row * 10 + column; row 2 is the engine's first rank, and any engine_colour but 0
// mirrors both axes. Square 25 gives e1 for engine_colour 0 and d8 otherwise. Writes two
// characters and no terminator.
void Searcher::write_square(char* out, int square) {
    const int row = square / 10;
    const int column = square % 10;
    if (engine_colour == 0) {
        out[0] = static_cast<char>('a' + column - 1);
        out[1] = static_cast<char>('0' + row - 1);
    } else {
        out[0] = static_cast<char>('h' - (column - 1));
        out[1] = static_cast<char>('0' + 10 - row);
    }
}

// The result points into the record's own move_text, which the next call overwrites, so
// report_lines copies each move out before asking for another.
const char* Searcher::move_to_text(int from, int to) {
    // Values 1 to 4 and the CASTLE_ constants are codes, not squares; their text ignores
    // engine_colour.
    switch (from) {
        case 0:
            std::strcpy(move_text, "?");
            return move_text;
        case 1:
            std::strcpy(move_text, "e8g8");
            return move_text;
        case 2:
            std::strcpy(move_text, "e8c8");
            return move_text;
        case 3:
            std::strcpy(move_text, "e1g1");
            return move_text;
        case 4:
            std::strcpy(move_text, "e1c1");
            return move_text;
        case CASTLE_WHITE_KING_SIDE:
            std::strcpy(move_text, "e1g1");
            return move_text;
        case CASTLE_WHITE_QUEEN_SIDE:
            std::strcpy(move_text, "e1c1");
            return move_text;
        case CASTLE_BLACK_KING_SIDE:
            std::strcpy(move_text, "e8g8");
            return move_text;
        case CASTLE_BLACK_QUEEN_SIDE:
            std::strcpy(move_text, "e8c8");
            return move_text;
        default:
            break;
    }
    if (from >= 5 && from <= 128) {
        write_square(move_text, from);
        write_square(move_text + 2, to);
        move_text[4] = '\0';
    }
    return move_text;
}

const char* Searcher::move_text_with_promotion(int from, int to) {
    const bool on_board = from >= FIRST_SQUARE && from <= LAST_SQUARE;
    // Since from may be a castling code, its range is tested before it indexes board. The pawn is
    // looked up on from, so call this before the move is made.
    const bool promotes = on_board && ((board[from] == ENGINE_PAWN && to > LAST_SQUARE - 8) ||
                                       (board[from] == OPPONENT_PAWN && to < FIRST_SQUARE + 8));
    move_to_text(from, to);
    if (promotes) std::strcat(move_text, "q");
    return move_text;
}

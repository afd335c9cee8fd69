#include "position/board.h"

#include <cassert>

#include "position/values.h"

namespace {

// Kind order of the rebuilt lists: generators walk the lists, so this order shapes the move order.
constexpr int ENGINE_LIST_ORDER[6] = {ENGINE_PAWN, ENGINE_KNIGHT, ENGINE_BISHOP,
                                      ENGINE_ROOK, ENGINE_QUEEN,  ENGINE_KING};
constexpr int OPPONENT_LIST_ORDER[6] = {OPPONENT_PAWN, OPPONENT_KNIGHT, OPPONENT_BISHOP,
                                        OPPONENT_ROOK, OPPONENT_QUEEN,  OPPONENT_KING};

// The same piece kind on the other side: 9<->18, 10<->19, 11<->20, 12<->21, 13<->22, 14<->17.
constexpr int OTHER_SIDE[23] = {0,  0,  0,  0, 0, 0,  0, 0,  0,  18, 19, 20,
                                21, 22, 17, 0, 0, 14, 9, 10, 11, 12, 13};

}  // namespace

// Fills the board with the initial position for engine_colour, resets the piece values and the
// castle-code cells. Piece lists, keys and castle_rights are left to the caller.
void Position::new_game_setup() {
    // Everything off-board to start with.
    for (int& cell : board) cell = BORDER;

    // Back ranks.
    constexpr int engine_rank[8] = {ENGINE_ROOK, ENGINE_KNIGHT, ENGINE_BISHOP, ENGINE_QUEEN,
                                    ENGINE_KING, ENGINE_BISHOP, ENGINE_KNIGHT, ENGINE_ROOK};
    constexpr int opponent_rank[8] = {OPPONENT_ROOK, OPPONENT_KNIGHT, OPPONENT_BISHOP, OPPONENT_QUEEN,
                                      OPPONENT_KING, OPPONENT_BISHOP, OPPONENT_KNIGHT, OPPONENT_ROOK};
    for (int f = 0; f < 8; ++f) {
        board[21 + f] = engine_rank[f];
        board[91 + f] = opponent_rank[f];
    }

    // Turned by 180 degrees the kings stand on the d-file cells.
    if (engine_colour == 1) {
        board[24] = ENGINE_KING;
        board[25] = ENGINE_QUEEN;
        board[94] = OPPONENT_KING;
        board[95] = OPPONENT_QUEEN;
    }

    // Pawns and the empty middle.
    for (int f = 1; f <= 8; ++f) {
        board[30 + f] = ENGINE_PAWN;
        board[80 + f] = OPPONENT_PAWN;
        for (int row = 40; row <= 70; row += 10) board[row + f] = EMPTY;
    }

    // Piece and exchange values of a new game.
    reset_piece_values();

    // Castle codes 129 and 131 are read as cells by the move lists.
    board[CASTLE_WHITE_KING_SIDE] = EMPTY;
    board[CASTLE_BLACK_KING_SIDE] = EMPTY;
}

// Rebuilds engine_pieces/opponent_pieces (with their end pointers) and both king squares from the
// board: engine groups pawns, knights, bishops, rooks, queens, king in descending square order,
// opponent groups in the same kind order with ascending squares.
void Position::clear_board(int colour) {
    engine_colour = colour;
    for (int& cell : board) cell = BORDER;
    for (int row = 20; row <= 90; row += 10)
        for (int file = 1; file <= 8; ++file) board[row + file] = EMPTY;
    board[CASTLE_WHITE_KING_SIDE] = EMPTY;
    board[CASTLE_BLACK_KING_SIDE] = EMPTY;
    real_game.castling = 0;
}

void Position::rebuild_piece_lists() {
    int* entry = engine_pieces;
    for (int code : ENGINE_LIST_ORDER) {
        for (int sq = LAST_SQUARE; sq >= FIRST_SQUARE; --sq) {
            if (board[sq] != code) continue;
            assert(entry < engine_pieces + 19);
            *entry++ = sq;
            if (code == ENGINE_KING) engine_king_sq = sq;
        }
    }
    *entry = -1;
    engine_pieces_end = entry;

    entry = opponent_pieces;
    for (int code : OPPONENT_LIST_ORDER) {
        for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) {
            if (board[sq] != code) continue;
            assert(entry < opponent_pieces + 31);
            *entry++ = sq;
            if (code == OPPONENT_KING) opponent_king_sq = sq;
        }
    }
    *entry = -1;
    opponent_pieces_end = entry;
}

// Turns the position by 180 degrees and gives every piece to the other side. Lists and keys are
// stale afterwards; the caller rebuilds them.
void turn_cells(const int (&cells)[BOARD_CELLS], int (&turned)[BOARD_CELLS]) {
    // 119 - s maps border cells onto border cells, so the border survives.
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) {
        const int code = cells[119 - sq];
        turned[sq] = code & (ENGINE_BIT | OPPONENT_BIT) ? OTHER_SIDE[code] : code;  // 0 and 128 stay
    }
}

void Position::reorient_board() {
    int copy[BOARD_CELLS];
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) copy[sq] = board[sq];
    turn_cells(copy, board);
}

// Square of the coordinate (file character 'a'..'h', rank character '1'..'8') in the current
// orientation: the engine's side is always at the bottom.
int Position::square_from_coordinates(int file_char, int rank_char) const {
    if (engine_colour == 0) return file_char + 10 * rank_char - 566;
    return 685 - 10 * rank_char - file_char;
}

void Position::update_castle_rights(int from, [[maybe_unused]] int to) {
    // Having castled, no right is left.
    if (from >= CASTLE_WHITE_KING_SIDE && from <= CASTLE_BLACK_QUEEN_SIDE) {
        set_castle_rights(0);
        return;
    }
    const int mover = board[from];
    // A king move loses both rights.
    if (mover == ENGINE_KING) {
        set_castle_rights(0);
        return;
    }
    // A rook leaving its corner loses that side; which corner is the king side depends on the
    // orientation (the king starts on 25 as white, on 24 as black).
    const int rights = castle_rights();
    if (rights != 0 && mover == ENGINE_ROOK) {
        const int king_side_corner = engine_colour == 0 ? 28 : 21;
        const int queen_side_corner = engine_colour == 0 ? 21 : 28;
        if (from == king_side_corner) set_castle_rights(rights & ~1);
        if (from == queen_side_corner) set_castle_rights(rights & ~2);
    }
}

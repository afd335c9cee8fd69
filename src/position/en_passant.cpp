// En passant, decided in one place for every caller: the square a double step leaves, the shape
// and legality of the capture, and the pawn it takes.
#include "position/position.h"
#include "position/types.h"

namespace {

template <Side S>
constexpr int Pawn = S == Side::Engine ? ENGINE_PAWN : OPPONENT_PAWN;
// Rows a pawn of S moves forward by: the engine's pawns go up the board, the opponent's down.
template <Side S>
constexpr int Forward = S == Side::Engine ? +10 : -10;

// The cell of the pawn that a capture en passant by S onto `to` takes: the one it passed.
template <Side S>
int en_passant_victim(int to) {
    return to - Forward<S>;
}

}  // namespace

int Position::en_passant_square_after(bool pawn, int from, int to) {
    return pawn && (to - from == 16 || from - to == 16) ? (from + to) / 2 : -1;
}

int Position::en_passant_target() const {
    const int square = real_game.en_passant_square;
    if (square < 0) return 0;
    return square_from_coordinates('a' + square % 8, '1' + square / 8);
}

template <Side S>
bool Position::en_passant_shape(int from, int to) const {
    const int sideways = to - from - Forward<S>;
    return board[from] == Pawn<S> && board[to] == EMPTY && (sideways == 1 || sideways == -1);
}

template <Side S>
bool Position::en_passant_legal(int from, int to) {
    if (to != en_passant_target() || !en_passant_shape<S>(from, to)) return false;
    constexpr int Taken = Pawn<other(S)>;
    const int taken = en_passant_victim<S>(to);
    if (board[taken] != Taken) return false;
    board[from] = EMPTY;
    board[taken] = EMPTY;
    board[to] = Pawn<S>;
    const bool safe = (S == Side::Engine ? engine_king_attacked() : opponent_king_attacked()) == 0;
    board[from] = Pawn<S>;
    board[taken] = Taken;
    board[to] = EMPTY;
    return safe;
}

template <Side S>
void Position::take_en_passant_pawn(int to) {
    board[en_passant_victim<S>(to)] = EMPTY;
}

template bool Position::en_passant_shape<Side::Engine>(int, int) const;
template bool Position::en_passant_shape<Side::Opponent>(int, int) const;
template bool Position::en_passant_legal<Side::Engine>(int, int);
template bool Position::en_passant_legal<Side::Opponent>(int, int);
template void Position::take_en_passant_pawn<Side::Engine>(int);
template void Position::take_en_passant_pawn<Side::Opponent>(int);

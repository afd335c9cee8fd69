#include "position/make.h"

namespace {

// King and rook squares of each castle.
struct CastleSquares {
    int king_from, king_to, rook_from, rook_to;
};
constexpr CastleSquares ENGINE_CASTLES[4] = {
    {25, 27, 28, 26},  // 129: white, king side
    {25, 23, 21, 24},  // 130: white, queen side
    {24, 22, 21, 23},  // 131: black, king side
    {24, 26, 28, 25},  // 132: black, queen side
};

// Opponent castles exist only at game level (codes 1..4).
constexpr CastleSquares OPPONENT_CASTLES[4] = {
    {95, 97, 98, 96},  // 1: opponent black, king side
    {95, 93, 91, 94},  // 2: opponent black, queen side
    {94, 92, 91, 93},  // 3: opponent white, king side
    {94, 96, 98, 95},  // 4: opponent white, queen side
};

bool is_engine_castle(int code) { return code >= CASTLE_WHITE_KING_SIDE && code <= CASTLE_BLACK_QUEEN_SIDE; }

}  // namespace

void Position::make_engine_castle(int code) {
    if (!is_engine_castle(code)) return;
    const CastleSquares& c = ENGINE_CASTLES[code - CASTLE_WHITE_KING_SIDE];
    move_engine_entry(c.king_from, c.king_to);
    move_engine_entry(c.rook_from, c.rook_to);
    board[c.king_from] = EMPTY;
    board[c.rook_from] = EMPTY;
    board[c.king_to] = ENGINE_KING;
    board[c.rook_to] = ENGINE_ROOK;
}

void Position::unmake_engine_castle(int code) {
    if (!is_engine_castle(code)) return;
    const CastleSquares& c = ENGINE_CASTLES[code - CASTLE_WHITE_KING_SIDE];
    move_engine_entry(c.king_to, c.king_from);
    move_engine_entry(c.rook_to, c.rook_from);
    board[c.king_to] = EMPTY;
    board[c.rook_to] = EMPTY;
    board[c.king_from] = ENGINE_KING;
    board[c.rook_from] = ENGINE_ROOK;
}

void Position::apply_game_move(int from, int to, int promotion) {
    // Promotions: the opponent's to the piece its move text named, the engine's to a queen.
    if (board[from] == OPPONENT_PAWN && to < 29) board[from] = promotion;
    if (board[from] == ENGINE_PAWN && to > 90) board[from] = ENGINE_QUEEN;

    // Opponent castles, written straight onto its back row.
    if (from >= 1 && from <= 4) {
        const CastleSquares& c = OPPONENT_CASTLES[from - 1];
        board[c.king_from] = EMPTY;
        board[c.rook_from] = EMPTY;
        board[c.king_to] = OPPONENT_KING;
        board[c.rook_to] = OPPONENT_ROOK;
        return;
    }

    // Engine castles: the console's game and its book, which hold the engine's rights alone (under
    // both colours before the game starts), so none is left.
    if (from > 128) {
        make_engine_castle(from);
        real_game.castling = 0;
        return;
    }

    // Ordinary move.
    board[to] = board[from];
    board[from] = EMPTY;
}

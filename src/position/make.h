// Moves put on and taken off the board: list entries, castles, game-level application.
#pragma once

#include <cassert>

#include "position/board.h"
#include "position/keys.h"
#include "position/position.h"
#include "position/types.h"

// Definitions of Position's inline move routines (documented there).
template <Side S>
inline void Position::move_entry(int from, int to) {
    int* entry = S == Side::Engine ? engine_pieces : opponent_pieces;
    int& king_sq = S == Side::Engine ? engine_king_sq : opponent_king_sq;
    while (*entry != from) {
        assert(*entry != -1 && "moved piece missing from its list");
        ++entry;
    }
    *entry = to;
    // Compares squares, not piece codes, so the same test brings the king square back when
    // unmake_move passes the squares exchanged.
    if (from == king_sq) king_sq = to;
}

template <Side S>
inline int Position::make_move(int from, int to, int mover, int victim) {
    constexpr int Pawn = S == Side::Engine ? ENGINE_PAWN : OPPONENT_PAWN;
    constexpr int Queen = S == Side::Engine ? ENGINE_QUEEN : OPPONENT_QUEEN;
    // S's pawns promote on the far row: the engine's on 91..98, the opponent's on 21..28.
    const bool promotes = mover == Pawn && (S == Side::Engine ? to > 90 : to < 29);

    move_entry<S>(from, to);
    board[from] = EMPTY;
    board[to] = mover;
    moved_to[ply] = to;
    moved_piece[ply] = mover;
    // An empty target needs no branch: fill_zobrist leaves the entries of code 0 at zero, so that
    // XOR changes nothing.
    hash_key ^= zobrist[mover][from] ^ zobrist[mover][to] ^ zobrist[victim][to];
    if (victim == ENGINE_PAWN || victim == OPPONENT_PAWN) pawn_key ^= zobrist[victim][to];
    if (mover == Pawn) {
        pawn_key ^= zobrist[mover][from];
        // A promoting pawn leaves the pawn key for good, so only its old square is XORed.
        if (!promotes) pawn_key ^= zobrist[mover][to];
    }
    if (promotes) {
        board[to] = Queen;
        // The pawn was already keyed on `to` above; a second XOR cancels it. For 81 to 91 the net
        // change is pawn 81 out, queen 91 in.
        hash_key ^= zobrist[Pawn][to] ^ zobrist[Queen][to];
        return 1;
    }
    return 0;
}

template <Side S>
inline void Position::unmake_move(int from, int to, int mover, int victim, uint64_t saved_hash,
                                  uint64_t saved_pawn) {
    move_entry<S>(to, from);
    board[from] = mover;
    // The victim's entry was never taken out of its own list, so refilling the cell makes it valid
    // again.
    board[to] = victim;
    hash_key = saved_hash;
    pawn_key = saved_pawn;
}

// Moves put on and taken off the board: list entries, castles, game-level application.
#pragma once

#include <cassert>

#include "position/board.h"
#include "position/keys.h"
#include "position/ply.h"
#include "position/types.h"

// Per-ply record of the last ordinary move played at that ply (read by move ordering).
extern int moved_to[128];
extern int moved_piece[128];

// The predicted opponent reply put on the board for pondering, and what stood on its squares.
extern int expected_from;
extern int expected_to;
extern int expected_mover;
extern int expected_victim;

// Overwrites the first entry equal to `from` in side S's piece list with `to` (the entry must be
// present) and moves S's king square along if the king stood on `from`. Taking a move back is the
// same call with the squares exchanged.
template <Side S>
inline void move_entry(int from, int to) {
    int* entry = S == Side::Engine ? engine_pieces : opponent_pieces;
    int& king_sq = S == Side::Engine ? engine_king_sq : opponent_king_sq;
    while (*entry != from) {
        assert(*entry != -1 && "moved piece missing from its list");
        ++entry;
    }
    *entry = to;
    if (from == king_sq) king_sq = to;
}
inline void move_engine_entry(int from, int to) { move_entry<Side::Engine>(from, to); }
inline void move_opponent_entry(int from, int to) { move_entry<Side::Opponent>(from, to); }

// Makes an ordinary move (not a castle) of side S for the node at the current `ply`. The caller
// has read mover = board[from] and victim = board[to] (0 if empty), saved hash_key and pawn_key,
// and adds the victim's value to the material it passes down. Moves the list entry (the victim's
// entry in the other list stays, stale), writes both cells, records moved_to/moved_piece[ply] and
// updates both keys incrementally; a pawn reaching its last rank becomes a queen. Returns 1 if the
// move promoted (the caller then adds queen minus pawn to the material), else 0.
template <Side S>
inline int make_move(int from, int to, int mover, int victim) {
    constexpr int Pawn = S == Side::Engine ? ENGINE_PAWN : OPPONENT_PAWN;
    constexpr int Queen = S == Side::Engine ? ENGINE_QUEEN : OPPONENT_QUEEN;
    // S's pawns promote on the far row: the engine's on 91..98, the opponent's on 21..28.
    const bool promotes = mover == Pawn && (S == Side::Engine ? to > 90 : to < 29);

    move_entry<S>(from, to);
    board[from] = EMPTY;
    board[to] = mover;
    moved_to[ply] = to;
    moved_piece[ply] = mover;
    hash_key ^= zobrist[mover][from] ^ zobrist[mover][to] ^ zobrist[victim][to];
    if (victim == ENGINE_PAWN || victim == OPPONENT_PAWN) pawn_key ^= zobrist[victim][to];
    if (mover == Pawn) {
        pawn_key ^= zobrist[mover][from];
        if (!promotes) pawn_key ^= zobrist[mover][to];
    }
    if (promotes) {
        board[to] = Queen;
        hash_key ^= zobrist[Pawn][to] ^ zobrist[Queen][to];
        return 1;
    }
    return 0;
}
inline int make_engine_move(int from, int to, int mover, int victim) {
    return make_move<Side::Engine>(from, to, mover, victim);
}
inline int make_opponent_move(int from, int to, int mover, int victim) {
    return make_move<Side::Opponent>(from, to, mover, victim);
}

// Takes back a move made by make_move<S> with the same arguments: the list entry back, cell from =
// mover (the pawn again after a promotion), cell to = victim, and both keys from the node's saved
// copies (never XOR-ed back).
template <Side S>
inline void unmake_move(int from, int to, int mover, int victim, uint64_t saved_hash, uint64_t saved_pawn) {
    move_entry<S>(to, from);
    board[from] = mover;
    board[to] = victim;
    hash_key = saved_hash;
    pawn_key = saved_pawn;
}
inline void unmake_engine_move(int from, int to, int mover, int victim, uint64_t saved_hash,
                               uint64_t saved_pawn) {
    unmake_move<Side::Engine>(from, to, mover, victim, saved_hash, saved_pawn);
}
inline void unmake_opponent_move(int from, int to, int mover, int victim, uint64_t saved_hash,
                                 uint64_t saved_pawn) {
    unmake_move<Side::Opponent>(from, to, mover, victim, saved_hash, saved_pawn);
}

// Engine castle by code 129..132 (any other code does nothing): moves the king's list entry, then
// the rook's, and writes the four cells. The caller recomputes the keys (compute_keys) afterwards.
void make_engine_castle(int code);
// Undoes make_engine_castle(code): king entry back, rook entry back, cells back. The caller
// restores hash_key (and pawn_key) from its saved copies.
void unmake_engine_castle(int code);
// Game-level move of either side, including opponent castles 1..4 and engine castles 129..132
// (which also clear castle_rights). An opponent pawn reaching 21..28 becomes promotion_piece, an
// engine pawn reaching 91..98 a queen. Only an engine castle touches the lists and king squares;
// no key changes: callers rebuild the lists and recompute the keys.
void apply_game_move(int from, int to);
// Undoes the pondering prediction (expected_from, expected_to) put on the board with
// apply_game_move, from expected_mover and expected_victim; nothing if expected_from is 0.
void take_back_assumed_move();

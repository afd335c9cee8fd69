/*
 * Counts by depth-first recursion: each level lists one side's moves in its own ply's block, plays
 * each, recurses for the other side and takes it back.
 */
#include <cassert>

#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "position/make.h"
#include "position/position.h"

template <Side S>
uint64_t MoveGen::walk(int depth) {
    constexpr Side Them = other(S);

    // At a leaf only the king-capture flag matters, and the capture pass sets it alike.
    if (depth == 0) {
        generate_captures<S>();
        return captures_king<S>() ? 0 : 1;
    }
    generate_moves<S>();
    if (captures_king<S>()) return 0;

    const uint64_t saved_hash = hash_key;
    const uint64_t saved_pawn = pawn_key;
    const int first = ply * PLY_BLOCK;
    // Copied before the loop because deeper passes for the same side overwrite the counter; an
    // empty list gives first - 1, so the count stays 0.
    const int last = list_end<S>();
    uint64_t count = 0;
    for (int slot = first; slot <= last; ++slot) {
        const int from = move_from[slot];
        const int to = move_to[slot];
        const int mover = board[from];
        const int victim = board[to];
        make_move<S>(from, to, mover, victim);
        // Raised after make_move and lowered before unmake_move, so both run at the same ply.
        ++ply;
        count += walk<Them>(depth - 1);
        --ply;
        unmake_move<S>(from, to, mover, victim, saved_hash, saved_pawn);
    }
    return count;
}

uint64_t MoveGen::walk_moves(Side to_move, int depth) {
    assert(depth >= 1 && depth <= 60);
    const int saved_ply = ply;
    // Quiet scores look up the move at ply - 1, so starting at 1 keeps that index from going
    // negative.
    ply = 1;
    const uint64_t count = to_move == Side::Engine ? walk<Side::Engine>(depth) : walk<Side::Opponent>(depth);
    ply = saved_ply;
    return count;
}

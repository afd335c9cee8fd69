#include "movegen/movegen.h"

#include <cassert>

#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/make.h"
#include "position/position.h"
#include "position/shared_cell.h"

namespace {

// Step orders: the list order of every piece's moves depends on them.
constexpr int ROOK_STEPS[4] = {10, 1, -1, -10};
constexpr int BISHOP_STEPS[4] = {11, -9, -11, 9};
constexpr int KNIGHT_STEPS[8] = {8, -8, 12, -12, 19, -19, 21, -21};
constexpr int KING_STEPS[8] = {9, 10, 11, 1, -9, -10, -11, -1};

constexpr int LAST_BLOCK_SLOT = PLY_BLOCK - 1;  // offset of the stop-mark slot in a block

// Side-dependent values. The codes do not simply shift between the sides (the engine's pawn is
// 14, the opponent's 17), so each is named.
template <Side S>
constexpr int ENEMY_BIT = S == Side::Engine ? OPPONENT_BIT : ENGINE_BIT;
template <Side S>
constexpr int OWN_BIT = S == Side::Engine ? ENGINE_BIT : OPPONENT_BIT;
template <Side S>
constexpr int ROOK = S == Side::Engine ? ENGINE_ROOK : OPPONENT_ROOK;
template <Side S>
constexpr int KNIGHT = S == Side::Engine ? ENGINE_KNIGHT : OPPONENT_KNIGHT;
template <Side S>
constexpr int BISHOP = S == Side::Engine ? ENGINE_BISHOP : OPPONENT_BISHOP;
template <Side S>
constexpr int QUEEN = S == Side::Engine ? ENGINE_QUEEN : OPPONENT_QUEEN;
template <Side S>
constexpr int KING = S == Side::Engine ? ENGINE_KING : OPPONENT_KING;
template <Side S>
constexpr int PAWN = S == Side::Engine ? ENGINE_PAWN : OPPONENT_PAWN;
template <Side S>
constexpr int FORWARD = S == Side::Engine ? 10 : -10;  // pawns of S move this way

}  // namespace

template <Side S>
int MoveGen::enemy_king_sq() {
    if constexpr (S == Side::Engine)
        return opponent_king_sq;
    else
        return engine_king_sq;
}

template <Side S>
int MoveGen::enemy_king_attacked() {
    if constexpr (S == Side::Engine)
        return opponent_king_attacked();
    else
        return engine_king_attacked();
}

template <Side S>
const int* MoveGen::pieces_begin() {
    if constexpr (S == Side::Engine)
        return engine_pieces;
    else
        return opponent_pieces;
}

template <Side S>
const int* MoveGen::pieces_end() {
    if constexpr (S == Side::Engine)
        return engine_pieces_end;
    else
        return opponent_pieces_end;
}

// The mover's row of the side's history, keyed by the move recorded at ply - 1. Before the root
// (ply 0: the game-level list of opponent moves) no move is recorded; row [0][0] stands in.
template <Side S>
const int* MoveGen::history_row(int mover) {
    const int previous_piece = ply > 0 ? moved_piece[ply - 1] : 0;
    const int previous_to = ply > 0 ? moved_to[ply - 1] : 0;
    if constexpr (S == Side::Engine)
        return ordering->engine_history[previous_piece][previous_to][mover];
    else
        return ordering->opponent_history[previous_piece][previous_to][mover];
}

template <Side S>
const int* MoveGen::order_row(int mover) {
    if constexpr (S == Side::Engine)
        return ordering->engine_piece_square_order[mover];
    else
        return ordering->opponent_piece_square_order[mover];
}

// Writes one move at slot n. The counter does not advance from a block's last slot: that slot is
// the stop mark's, so a 128th move (and any after it) is overwritten there and dropped instead of
// running into the next ply's block. The pass end notices the overflow (generate_side).
inline void MoveGen::push_move(int& n, int from, int to, int score) {
    move_from[n] = from;
    move_to[n] = to;
    move_score[n] = score;
    n += (n & LAST_BLOCK_SLOT) != LAST_BLOCK_SLOT;
}

// The piece routines fetch the quiet-score rows once per piece; capture mode needs none.

// Sliders: per direction, the empty squares nearest first, then a capture of the enemy piece that
// ends the ray. In capture mode only the capture.
template <Side S, bool Captures>
void MoveGen::slide(int from, int mover, const int (&steps)[4], int& n) {
    const int* mvv = mvv_lva + mover * 32;
    const int* history = nullptr;
    const int* order = nullptr;
    if constexpr (!Captures) {
        history = history_row<S>(mover);
        order = order_row<S>(mover);
    }
    for (const int step : steps) {
        int to = from + step;
        while (board[to] == EMPTY) {
            if constexpr (!Captures)
                push_move(n, from, to, shared_load(history[to]) + shared_load(order[to]));
            to += step;
        }
        const int victim = board[to];
        if (victim & ENEMY_BIT<S>) push_move(n, from, to, mvv[victim]);
    }
}

// Knights and kings: one step per direction.
template <Side S, bool Captures>
void MoveGen::leap(int from, int mover, const int (&steps)[8], int& n) {
    const int* mvv = mvv_lva + mover * 32;
    const int* history = nullptr;
    const int* order = nullptr;
    if constexpr (!Captures) {
        history = history_row<S>(mover);
        order = order_row<S>(mover);
    }
    for (const int step : steps) {
        const int to = from + step;
        const int victim = board[to];
        if constexpr (!Captures) {
            if (victim == EMPTY) {
                push_move(n, from, to, shared_load(history[to]) + shared_load(order[to]));
                continue;
            }
        }
        if (victim & ENEMY_BIT<S>) push_move(n, from, to, mvv[victim]);
    }
}

template <Side S, bool Captures>
void MoveGen::pawn(int from, int mover, int& n) {
    constexpr int F = FORWARD<S>;
    const int* mvv = mvv_lva + mover * 32;
    // Captures: engine s + 11 then s + 9, opponent s - 9 then s - 11.
    const int right = from + F + 1;
    const int left = from + F - 1;
    if (board[right] & ENEMY_BIT<S>) push_move(n, from, right, mvv[board[right]]);
    if (board[left] & ENEMY_BIT<S>) push_move(n, from, left, mvv[board[left]]);

    const int ahead = from + F;
    if (board[ahead] != EMPTY) return;
    const bool promotes = S == Side::Engine ? from > 80 : from < 40;
    if constexpr (Captures) {
        if (promotes) push_move(n, from, ahead, PROMOTION_PUSH_SCORE);
    } else {
        if (promotes) {
            push_move(n, from, ahead, PROMOTION_PUSH_SCORE);
            return;
        }
        const int* history = history_row<S>(mover);
        const int* order = order_row<S>(mover);
        push_move(n, from, ahead, shared_load(history[ahead]) + shared_load(order[ahead]));
        const bool home = S == Side::Engine ? from <= 38 : from > 80;
        const int two = ahead + F;
        if (!home || board[two] != EMPTY) return;
        if constexpr (S == Side::Engine) {
            // Only the engine avoids a double step that lands beside an opponent pawn.
            if (board[two - 1] == OPPONENT_PAWN || board[two + 1] == OPPONENT_PAWN) return;
        }
        push_move(n, from, two, shared_load(history[two]) + shared_load(order[two]));
    }
}

// Expands the piece on `from` by its board code; anything that is not a piece of S (a stale list
// entry) gives nothing. Inlined into the pass loop: a call per piece cost about a tenth of a pass.
template <Side S, bool Captures>
[[gnu::always_inline]] inline void MoveGen::expand(int from, int& n) {
    const int code = board[from];
    switch (code) {
        case PAWN<S>:
            pawn<S, Captures>(from, code, n);
            break;
        case KNIGHT<S>:
            leap<S, Captures>(from, code, KNIGHT_STEPS, n);
            break;
        case BISHOP<S>:
            slide<S, Captures>(from, code, BISHOP_STEPS, n);
            break;
        case ROOK<S>:
            slide<S, Captures>(from, code, ROOK_STEPS, n);
            break;
        case QUEEN<S>:
            slide<S, Captures>(from, code, ROOK_STEPS, n);
            slide<S, Captures>(from, code, BISHOP_STEPS, n);
            break;
        case KING<S>:
            leap<S, Captures>(from, code, KING_STEPS, n);
            break;
        default:
            break;
    }
}

// One whole-side pass at the current ply.
template <Side S, bool Captures>
void MoveGen::generate_side() {
    assert(ply >= 0 && ply < MAX_PLY);
    const int first = ply * PLY_BLOCK;
    int n = first;

    // Open the block.
    captures_king<S>() = 0;

    // Expand every listed square once: a square may be listed twice after moves.
    for (const int* entry = pieces_begin<S>(); entry != pieces_end<S>(); ++entry) {
        const int sq = *entry;
        if (is_expanded(sq)) continue;
        mark_expanded(sq);
        gen_from = sq;
        expand<S, Captures>(sq, n);
    }

    // Close the block: stop mark, counter on the last filled slot.
    move_score[n] = STOP_MARK;
    list_end<S>() = n - 1;

    // King capture: a move onto the enemy king's square. If the block overflowed, the dropped
    // moves might hold it, so ask the attack test, which gives the same answer for the whole side.
    int takes_king = 0;
    const int king = enemy_king_sq<S>();
    for (int slot = first; slot < n; ++slot) takes_king |= move_to[slot] == king;
    if (n == first + LAST_BLOCK_SLOT) takes_king = enemy_king_attacked<S>();
    captures_king<S>() = takes_king;

    end_expansion_pass();
}

template <Side S>
int MoveGen::check_move(int from, int to) {
    if (!(board[from] & OWN_BIT<S>) || (board[to] & OWN_BIT<S>)) return 0;
    assert(ply >= 0 && ply < MAX_PLY);
    captures_king<S>() = 0;
    const int first = ply * PLY_BLOCK;
    int n = first;
    gen_from = from;
    if (ply < iteration_depth)
        expand<S, false>(from, n);
    else
        expand<S, true>(from, n);
    list_end<S>() = n;
    for (int slot = first; slot < n; ++slot)
        if (move_from[slot] == from && move_to[slot] == to) return 1;
    return 0;
}

// The named building blocks work on the global counter and gen_from / gen_to.
template <Side S>
void MoveGen::add_quiet_at_counter() {
    const int mover = board[gen_from];
    push_move(list_end<S>(), gen_from, gen_to,
              shared_load(history_row<S>(mover)[gen_to]) + shared_load(order_row<S>(mover)[gen_to]));
}

template <Side S>
void MoveGen::add_capture_at_counter() {
    const int victim = board[gen_to];
    if (victim & ENEMY_BIT<S>)
        push_move(list_end<S>(), gen_from, gen_to, mvv_lva[board[gen_from] * 32 + victim]);
}

template <Side S>
void MoveGen::step_at_counter() {
    if (board[gen_to] == EMPTY)
        add_quiet_at_counter<S>();
    else
        add_capture_at_counter<S>();
}

template <Side S, bool Captures, MoveGen::Kind K>
void MoveGen::piece_at_counter() {
    const int from = gen_from;
    const int mover = board[from];
    int& n = list_end<S>();
    if constexpr (K == Kind::Rook)
        slide<S, Captures>(from, mover, ROOK_STEPS, n);
    else if constexpr (K == Kind::Bishop)
        slide<S, Captures>(from, mover, BISHOP_STEPS, n);
    else if constexpr (K == Kind::Knight)
        leap<S, Captures>(from, mover, KNIGHT_STEPS, n);
    else if constexpr (K == Kind::King)
        leap<S, Captures>(from, mover, KING_STEPS, n);
    else
        pawn<S, Captures>(from, mover, n);
}

template <Side S>
void MoveGen::generate_moves() {
    generate_side<S, false>();
}

template <Side S>
void MoveGen::generate_captures() {
    generate_side<S, true>();
}

template void MoveGen::generate_moves<Side::Engine>();
template void MoveGen::generate_moves<Side::Opponent>();
template void MoveGen::generate_captures<Side::Engine>();
template void MoveGen::generate_captures<Side::Opponent>();

void MoveGen::generate_engine_moves() {
    generate_moves<Side::Engine>();
    // Every full engine generation is also the search's chance to read input and the clock.
    engine_moves_poll(*this);
}
void MoveGen::generate_engine_captures() { generate_captures<Side::Engine>(); }
void MoveGen::generate_opponent_moves() { generate_moves<Side::Opponent>(); }
void MoveGen::generate_opponent_captures() { generate_captures<Side::Opponent>(); }

int MoveGen::check_engine_move(int from, int to) { return check_move<Side::Engine>(from, to); }
int MoveGen::check_opponent_move(int from, int to) { return check_move<Side::Opponent>(from, to); }

void MoveGen::add_engine_quiet() { add_quiet_at_counter<Side::Engine>(); }
void MoveGen::add_engine_capture() { add_capture_at_counter<Side::Engine>(); }
void MoveGen::engine_step() { step_at_counter<Side::Engine>(); }
void MoveGen::add_opponent_quiet() { add_quiet_at_counter<Side::Opponent>(); }
void MoveGen::add_opponent_capture() { add_capture_at_counter<Side::Opponent>(); }
void MoveGen::opponent_step() { step_at_counter<Side::Opponent>(); }

void MoveGen::engine_rook_moves() { piece_at_counter<Side::Engine, false, Kind::Rook>(); }
void MoveGen::engine_knight_moves() { piece_at_counter<Side::Engine, false, Kind::Knight>(); }
void MoveGen::engine_bishop_moves() { piece_at_counter<Side::Engine, false, Kind::Bishop>(); }
void MoveGen::engine_king_moves() { piece_at_counter<Side::Engine, false, Kind::King>(); }
void MoveGen::engine_pawn_moves() { piece_at_counter<Side::Engine, false, Kind::Pawn>(); }
void MoveGen::engine_rook_captures() { piece_at_counter<Side::Engine, true, Kind::Rook>(); }
void MoveGen::engine_knight_captures() { piece_at_counter<Side::Engine, true, Kind::Knight>(); }
void MoveGen::engine_bishop_captures() { piece_at_counter<Side::Engine, true, Kind::Bishop>(); }
void MoveGen::engine_king_captures() { piece_at_counter<Side::Engine, true, Kind::King>(); }
void MoveGen::engine_pawn_captures() { piece_at_counter<Side::Engine, true, Kind::Pawn>(); }
void MoveGen::opponent_rook_moves() { piece_at_counter<Side::Opponent, false, Kind::Rook>(); }
void MoveGen::opponent_knight_moves() { piece_at_counter<Side::Opponent, false, Kind::Knight>(); }
void MoveGen::opponent_bishop_moves() { piece_at_counter<Side::Opponent, false, Kind::Bishop>(); }
void MoveGen::opponent_king_moves() { piece_at_counter<Side::Opponent, false, Kind::King>(); }
void MoveGen::opponent_pawn_moves() { piece_at_counter<Side::Opponent, false, Kind::Pawn>(); }
void MoveGen::opponent_rook_captures() { piece_at_counter<Side::Opponent, true, Kind::Rook>(); }
void MoveGen::opponent_knight_captures() { piece_at_counter<Side::Opponent, true, Kind::Knight>(); }
void MoveGen::opponent_bishop_captures() { piece_at_counter<Side::Opponent, true, Kind::Bishop>(); }
void MoveGen::opponent_king_captures() { piece_at_counter<Side::Opponent, true, Kind::King>(); }
void MoveGen::opponent_pawn_captures() { piece_at_counter<Side::Opponent, true, Kind::Pawn>(); }

// Bounded static exchange on one square: both sides capture there in turn, each with its cheapest
// capturer, and each may stop when that suits it. Computed inside a window like a search, so most
// calls end after a comparison or two.
#include <algorithm>
#include <cassert>

#include "eval/eval.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/make.h"
#include "search/search.h"
#include "search/search_thread.h"

namespace {

constexpr int MAX_EXCHANGE_PLY = 60;  // deeper than this the opponent's turn just returns its bound
}  // namespace

// Lists side S's captures onto sq into the move-stack block of block_ply, each scored by mvv_lva,
// each square of S's list once. Closes the list the way a whole-side pass does (stop
// mark after the last slot, S's counter on the last slot) and returns the number listed.
template <Side S>
int SearchThread::list_captures_to(int sq, int block_ply) {
    constexpr int OwnBit = S == Side::Engine ? ENGINE_BIT : OPPONENT_BIT;
    int* const list = S == Side::Engine ? engine_pieces : opponent_pieces;
    int* const list_end = S == Side::Engine ? engine_pieces_end : opponent_pieces_end;

    const int victim = board[sq];
    const int first = block_ply * PLY_BLOCK;
    int next = first;
    for (const int* entry = list; entry != list_end; ++entry) {
        const int s = *entry;
        const int c = board[s];
        if (!(c & OwnBit) || !piece_reaches(c, s, sq)) continue;  // stale entry, out of reach, blocked
        // A square listed twice gives one capture. Few pieces attack one square, so looking
        // through those listed costs less than marking every square of the list.
        bool listed = false;
        for (int slot = first; slot != next; ++slot) listed |= move_from[slot] == s;
        if (listed) continue;
        move_from[next] = s;
        move_to[next] = sq;
        move_score[next] = mvv_lva[c * 32 + victim];
        ++next;
    }
    move_score[next] = STOP_MARK;
    (S == Side::Engine ? engine_list_end : opponent_list_end) = next - 1;
    return next - first;
}

// Engine captures onto sq at the current ply; flags a capture of the opponent king.
void SearchThread::gen_engine_captures_to(int sq) {
    engine_captures_king = 0;
    const int listed = list_captures_to<Side::Engine>(sq, ply);
    if (listed > 0 && sq == opponent_king_sq) engine_captures_king = 1;
}

int cannot_reach_king(int piece, int sq, int king) { return can_attack[piece][sq][king] ? 0 : 1; }

// The opponent to capture first on sq (which holds an engine piece or nothing); the result is the
// engine-side balance, bounded to [lower, upper]. Writes its own list at ply + 1 and the engine's
// recapture at ply + 2; leaves board, lists, king squares and ply as it found them.
int SearchThread::exchange_opponent_first(int upper, int lower, int m, int sq) {
    // Ply guard, then count the call.
    if (ply > MAX_EXCHANGE_PLY) return lower;
    ++node_count;

    // The opponent may stop at once; or even losing the piece on sq keeps the engine at upper.
    const int victim = board[sq];
    if (m <= lower) return lower;
    if (m - exchange_value[victim] >= upper) return upper;
    const int best = std::min(upper, m);

    // The opponent's captures, one ply above without moving ply.
    const int entry_ply = ply;
    const int q = ply + 1;
    in_check[q] = 0;
    opponent_captures_king = 0;
    const int listed = list_captures_to<Side::Opponent>(sq, q);
    if (listed == 0) return best;

    // The engine king stands on sq: the previous move was illegal.
    if (sq == engine_king_sq) {
        opponent_captures_king = 1;
        return lower;
    }

    // Play the highest-scored capture (the first of equal ones).
    const int first = q * PLY_BLOCK;
    int slot = first;
    for (int s = first + 1; s < first + listed; ++s)
        if (move_score[s] > move_score[slot]) slot = s;
    const int from = move_from[slot];
    const int capturer = board[from];
    move_opponent_entry(from, sq);
    board[from] = EMPTY;
    board[sq] = capturer;
    if (capturer == OPPONENT_PAWN && sq < 31) {
        board[sq] = OPPONENT_QUEEN;
        m += exchange_value[OPPONENT_PAWN] - exchange_value[OPPONENT_QUEEN];
    }
    int after = m - exchange_value[victim];
    ++node_count;

    // The engine's answer.
    int result;
    if (after >= best) {
        result = best;  // capturing does not help the opponent
    } else if (after + exchange_value[board[sq]] <= lower) {
        result = std::min(best, lower);  // even taking the capturer back stays at or below lower
    } else {
        int floor = std::max(lower, after);  // the engine may decline to recapture
        ply = q + 1;
        in_check[q + 1] = 0;
        gen_engine_captures_to(sq);
        if (engine_captures_king) {
            result = best;  // the opponent's king took and stands attacked
        } else if (engine_list_end >= ply * PLY_BLOCK) {
            const int pick = pick_best_move();
            const int from2 = move_from[pick];
            const int recapturer = board[from2];
            const int victim2 = board[sq];
            move_engine_entry(from2, sq);
            board[from2] = EMPTY;
            board[sq] = recapturer;
            if (recapturer == ENGINE_PAWN && sq > 90) {
                board[sq] = ENGINE_QUEEN;
                after += exchange_value[ENGINE_QUEEN] - exchange_value[ENGINE_PAWN];
            }
            const int v = exchange_opponent_first(best, floor, after + exchange_value[victim2], sq);
            move_engine_entry(sq, from2);
            board[sq] = victim2;
            board[from2] = recapturer;
            floor = std::max(floor, v);
            result = std::min(best, floor);
        } else {
            result = std::min(best, floor);
        }
    }

    // Take the opponent's capture back.
    move_opponent_entry(sq, from);
    board[sq] = victim;
    board[from] = capturer;
    ply = entry_ply;
    return result;
}

// The engine to capture first on sq (which holds an opponent piece); bounded to [lower, upper].
// Lists at ply + 1; the opponent's answers run above that. No ply guard of its own: the one of
// exchange_opponent_first bounds the recursion.
int SearchThread::exchange_engine_first(int lower, int upper, int m, int sq) {
    // Count the call; stop early when the window already decides it.
    ++node_count;
    const int victim = board[sq];
    if (m >= upper) return upper;
    if (m + exchange_value[victim] <= lower) return lower;

    // The engine's captures at the next ply.
    ++ply;
    const int q = ply;
    in_check[q] = 0;
    engine_captures_king = 0;
    const int best = std::max(lower, m);
    gen_engine_captures_to(sq);

    // Nothing to capture with, or the opponent king can be taken.
    if (engine_list_end < q * PLY_BLOCK) {
        ply = q - 1;
        return best;
    }
    if (sq == opponent_king_sq) {
        engine_captures_king = 1;
        ply = q - 1;
        return upper;
    }

    // The cheapest capture, then the opponent's turn.
    const int pick = pick_best_move();
    const int from = move_from[pick];
    const int capturer = board[from];
    move_engine_entry(from, sq);
    board[from] = EMPTY;
    board[sq] = capturer;
    if (capturer == ENGINE_PAWN && sq > 90) {
        board[sq] = ENGINE_QUEEN;
        m += exchange_value[ENGINE_QUEEN] - exchange_value[ENGINE_PAWN];
    }
    const int v = exchange_opponent_first(upper, best, m + exchange_value[victim], sq);
    move_engine_entry(sq, from);
    board[sq] = victim;
    board[from] = capturer;

    // Restore ply.
    ply = q - 1;
    return std::max(best, v);
}

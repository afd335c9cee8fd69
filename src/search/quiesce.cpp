// Quiescence search: captures and promotion pushes only, until the position is quiet. No check
// detection, repetition or draw tests; a king left en prise is refuted by its capture. Reads the
// transposition table but never writes it, and touches no killers or histories.
#include "eval/eval.h"
#include "position/keys.h"
#include "position/make.h"
#include "search/search.h"
#include "search/search_thread.h"
#include "search/sides.h"

using namespace search_side;

namespace {

constexpr int MAX_QUIESCE_PLY = 60;
constexpr int LAZY_EVAL_MARGIN = 150;     // around material + the parent's evaluation
constexpr int LAZY_EVAL_NO_PARENT = 500;  // around material when the parent skipped its evaluation
constexpr int ALWAYS_EVAL_ABOVE = 150;  // a parent evaluation this far from 0 is never trusted as an estimate

}  // namespace

template <Side S>
int SearchThread::quiesce_node(int alpha, int beta, int material) {
    constexpr Side Them = other(S);
    constexpr int Pawn = S == Side::Engine ? ENGINE_PAWN : OPPONENT_PAWN;
    constexpr int Queen = S == Side::Engine ? ENGINE_QUEEN : OPPONENT_QUEEN;
    constexpr int TheirQueen = S == Side::Engine ? OPPONENT_QUEEN : ENGINE_QUEEN;
    int& own = S == Side::Engine ? alpha : beta;  // the bound S raises
    int& cut = S == Side::Engine ? beta : alpha;  // the bound at which S stops

    // Ply guard; enter the node.
    if (ply > MAX_QUIESCE_PLY) return cut;
    const int p = ++ply;
    pv_from[p][p] = 0;

    // The other side was in check and its last move left its king attacked.
    if (in_check[p - 1] && their_king_attacked<S>()) {
        ply = p - 1;
        return king_capture_score<S>(p);
    }

    // Bookkeeping.
    if (p > sel_depth) sel_depth = p;
    ++node_count;
    in_check[p] = 0;

    // Table: every stored entry is deep enough for a quiescence node.
    int stored = 0, table_from = 0, table_to = 0;
    switch (tt_probe<S>(stored, table_from, table_to)) {
        case 1:
            ply = p - 1;
            return stored;
        case 3:
            if (stored >= beta) {
                ply = p - 1;
                return stored;
            }
            if (stored > alpha) alpha = stored;
            break;
        case 2:
            if (stored <= alpha) {
                ply = p - 1;
                return stored;
            }
            if (stored < beta) beta = stored;
            break;
        default:
            break;
    }

    // Static evaluation, skipped when material alone puts the node far outside the window.
    const int parent_eval = static_eval[p - 1];
    const int centre = material + parent_eval;
    const int margin = parent_eval != 0 ? LAZY_EVAL_MARGIN : LAZY_EVAL_NO_PARENT;
    if ((centre + margin > alpha && centre - margin < beta) || parent_eval > ALWAYS_EVAL_ABOVE ||
        parent_eval < -ALWAYS_EVAL_ABOVE)
        static_eval[p] = evaluate(hash_key, pawn_key);
    else
        static_eval[p] = 0;

    // Stand pat: the cut bound itself is returned, not the better score.
    const int stand_pat = static_eval[p] + material;
    if (at_least<S>(stand_pat, cut)) {
        ply = p - 1;
        return cut;
    }
    int best = best_of<S>(own, stand_pat);

    // Delta: not even winning the other queen would lift the score above best.
    if (!better<S>(stand_pat + Up<S> * piece_value[TheirQueen], best)) {
        ply = p - 1;
        return best;
    }

    // Captures and promotion pushes.
    if constexpr (S == Side::Engine)
        generate_engine_captures();
    else
        generate_opponent_captures();
    if (captures_king<S>()) {
        ply = p - 1;
        return king_capture_score<S>(p);
    }

    // Captures in decreasing order of their capture score.
    const uint64_t saved_hash = hash_key;
    const uint64_t saved_pawn = pawn_key;
    const int moves = list_end<S>() - p * PLY_BLOCK + 1;
    for (int n = 0; n < moves; ++n) {
        const int slot = pick_best_move();
        const int from = move_from[slot];
        const int to = move_to[slot];
        const int mover = board[from];
        const int victim = board[to];
        const int promoted = make_move<S>(from, to, mover, victim);
        const int child_material = material + Up<S> * piece_value[victim] +
                                   (promoted ? Up<S> * (piece_value[Queen] - piece_value[Pawn]) : 0);

        // Futility: this capture, and every later one, cannot lift the score above best.
        if (!better<S>(static_eval[p] + Up<S> * futility_margin[0] + child_material, best)) {
            unmake_move<S>(from, to, mover, victim, saved_hash, saved_pawn);
            ply = p - 1;
            return best;
        }

        // Losing capture: the other side wins material back on the square.
        if (exchange_value[victim] < exchange_value[mover] && !promoted &&
            better<Them>(exchange_first<Them>({-1, 1}, Up<S> * exchange_value[victim], to), 0)) {
            unmake_move<S>(from, to, mover, victim, saved_hash, saved_pawn);
            continue;
        }

        const int v = quiesce<Them>(window_from<S>(best, cut), child_material);
        unmake_move<S>(from, to, mover, victim, saved_hash, saved_pawn);

        if (better<S>(v, best)) {
            best = v;
            if (at_least<S>(v, cut)) {
                ply = p - 1;
                return best;
            }
            update_pv(from, to);
        }
    }

    // Back to the caller's ply with the best score found.
    ply = p - 1;
    return best;
}

int SearchThread::quiesce_engine(int alpha, int beta, int material) {
    return quiesce_node<Side::Engine>(alpha, beta, material);
}
int SearchThread::quiesce_opponent(int beta, int alpha, int material) {
    return quiesce_node<Side::Opponent>(alpha, beta, material);
}

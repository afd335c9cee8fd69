// The node searches: one alpha-beta routine written once for the side to move. The engine node
// maximises, the opponent node minimises, and every score stays on the engine's side. Moves are
// pseudo-legal: an illegal move is refuted one ply later by the capture of the king.
#include "search/search.h"

#include <cassert>
#include <initializer_list>

#include "eval/eval.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/shared_cell.h"
#include "search/search_thread.h"
#include "search/sides.h"

using namespace search_side;

namespace {

constexpr int MAX_SEARCH_PLY = 60;         // a node entered deeper than this returns its cut bound
constexpr int IN_CHECK_EVAL = 8000;        // stored (against the side in check) instead of an evaluation
constexpr int ENDGAME_PHASE = 7;           // game_phase above this: draw bounds, pawn-only null-move ban
constexpr int EXTENSION_NEAR_HORIZON = 5;  // zero-window checks are extended within this many plies
constexpr int LAZY_EVAL_MARGIN = 300;      // around material + the parent's evaluation
constexpr int LAZY_EVAL_NO_PARENT = 500;   // around material when the parent skipped its evaluation
constexpr int ALWAYS_EVAL_ABOVE = 150;     // a parent evaluation this far from 0 is no estimate
constexpr int PRUNING_DEPTH = 8;           // reverse futility, futility and exchange pruning up to here
constexpr int RAZOR_DEPTH = 2;
constexpr int NULL_MOVE_BASE = 3;
constexpr int NULL_MOVE_MARGIN_STEP = 200;  // one more ply of reduction per this much above the bound
constexpr int NULL_MOVE_DEPTH_MIN = 5;      // from here d / 6 more
constexpr int NULL_MOVE_DEPTH_DIVISOR = 6;
constexpr int NULL_MOVE_MAX = 8;
constexpr int IID_MIN_DEPTH = 7;           // internal iterative deepening when d exceeds this
constexpr int IID_DIVISOR = 4;             // ... searching a quarter of the remaining depth
constexpr int ENGINE_KILLER_BASE = 39002;  // killer 2 of ply p - 2; then +1, +2, +3
constexpr int ORDERING_EXCHANGE_WINDOW = 2000;
constexpr int LOSING_CAPTURE_OFFSET = 32768;  // pushes a losing capture below every other move
constexpr int QUIET_EXCHANGE_FACTOR = 25;     // quiet move pruned when losing 25 * P * P
constexpr int CAPTURE_EXCHANGE_FACTOR = 100;  // capture pruned when losing 100 * P
constexpr int LMR_MIN_DEPTH = 3;
constexpr int LMR_MIN_CHILD_DEPTH = 2;
constexpr int HISTORY_REDUCTION_UNIT = 16384;  // one ply less reduction per this much history
constexpr int PICKS_BEFORE_SORT = 2;           // most cut-offs come early; a node past them sorts the rest
}  // namespace

// S has a piece other than king and pawns, so a null move is no zugzwang risk.
template <Side S>
bool SearchThread::has_officer() {
    constexpr int OwnBit = S == Side::Engine ? ENGINE_BIT : OPPONENT_BIT;
    constexpr int Pawn = S == Side::Engine ? ENGINE_PAWN : OPPONENT_PAWN;
    constexpr int King = S == Side::Engine ? ENGINE_KING : OPPONENT_KING;
    const int* list = S == Side::Engine ? engine_pieces : opponent_pieces;
    const int* end = S == Side::Engine ? engine_pieces_end : opponent_pieces_end;
    for (const int* entry = list; entry != end; ++entry) {
        const int code = board[*entry];
        if ((code & OwnBit) && code != Pawn && code != King) return true;
    }
    return false;
}

// Node search of side S in the window (alpha, beta), engine terms, lower bound first.
template <Side S>
int SearchThread::search_node(int alpha, int beta, int material) {
    constexpr Side Them = other(S);
    constexpr int Pawn = S == Side::Engine ? ENGINE_PAWN : OPPONENT_PAWN;
    constexpr int Queen = S == Side::Engine ? ENGINE_QUEEN : OPPONENT_QUEEN;
    int& own = S == Side::Engine ? alpha : beta;  // the bound S raises
    int& cut = S == Side::Engine ? beta : alpha;  // the bound at which S cuts off

    // Depth guard.
    if (ply > MAX_SEARCH_PLY) return cut;

    // Enter the node; its principal variation starts empty.
    const int p = ++ply;
    engine_captures_king = 0;
    opponent_captures_king = 0;
    pv_from[p][p] = 0;
    const int alpha0 = alpha;
    const int beta0 = beta;
    const int own0 = own;
    const bool pv_node = beta0 != alpha0 + 1;
    int extension = 0;
    const auto leave = [&](int v) {
        ply = p - 1;
        iteration_depth -= extension;
        return v;
    };

    // The other side was in check and its move left its king attacked: illegal.
    if (in_check[p - 1] && their_king_attacked<S>()) return leave(king_capture_score<S>(p));

    // This ply's marks: not known to be in check yet, and its key for the repetition test.
    in_check[p] = 0;
    key_history[p] = hash_key;

    // Repetition within the line (same side to move): a draw, and forget what the table
    // believes about this position and the one before it.
    for (int n = p - 4; n > 0; n -= 2) {
        if (key_history[n] != hash_key) continue;
        if constexpr (S == Side::Engine) {
            tt->forget_engine(hash_key);
            tt->forget_opponent(key_history[p - 1]);
        } else {
            tt->forget_opponent(hash_key);
            tt->forget_engine(key_history[p - 1]);
        }
        return leave(0);
    }

    // Check, unless the parent made a null move. Extend at PV nodes and near the horizon,
    // but not when S wins material by taking the checking piece.
    int stalemate = stalemate_check;
    if (!null_move_active[p - 1] && own_king_attacked<S>()) {
        in_check[p] = 1;
        stalemate = 0;
        if (pv_node || p > iteration_depth - EXTENSION_NEAR_HORIZON) {
            ++iteration_depth;
            extension = 1;
        }
        if (extension && better<S>(exchange_first<S>({-1, 1}, 0, checker_sq[p]), 0)) {
            --iteration_depth;
            extension = 0;
        }
    }

    // Material draw bounds (ignored when the parent's move was illegal).
    if (game_phase > ENDGAME_PHASE && !in_check[p]) {
        const MaterialDraw draw_class = material_draw_class();
        if (draw_class != MaterialDraw::Unclear && !their_king_attacked<S>()) {
            if (draw_class == MaterialDraw::Draw) return leave(0);
            if (draw_class == MaterialDraw::EngineCannotWin && beta > 0) beta = 0;
            if (draw_class == MaterialDraw::OpponentCannotWin && alpha < 0) alpha = 0;
        }
    }

    // Horizon: the quiescence search takes this ply over.
    if (p >= iteration_depth) {
        ply = p - 1;
        return leave(quiesce<S>({alpha, beta}, material));
    }

    // A node that searches moves counts, and may be the deepest of the iteration (a line the table
    // cuts short, or extended by checks, need not end in the quiescence search).
    ++node_count;
    if (p > sel_depth) sel_depth = p;

    // Learned positions (engine to move only): an exact score from earlier games.
    int stored = 0;
    int table_from = 0;
    int table_to = 0;
    if constexpr (S == Side::Engine) {
        if (learn_probe(stored, table_from, table_to)) return leave(stored);
    }

    // Transposition table; a matching slot always hands over its move.
    bool skip_null = false;
    switch (tt_probe<S>(stored, table_from, table_to)) {
        case 1:
            return leave(stored);
        case 3:
            if (stored >= beta) return leave(stored);
            if (stored > alpha) alpha = stored;
            break;
        case 2:
            if (stored <= alpha) return leave(stored);
            if (stored < beta) beta = stored;
            break;
        case 4:  // a nearly deep enough bound says S will not reach the cut bound
            if (better<Them>(stored, cut)) skip_null = true;
            break;
        default:
            break;
    }

    // Endgame tables, right after a capture or a pawn move into a position they hold. A draw is
    // exact; a win is a bound S may still improve on (a mate), a loss one S cannot. Either is stored
    // like a searched bound, and ends the node when it settles the window.
    if (tb_cardinality != 0) {
        const int v = probe_tables<S>(p, material);
        if (v != NO_TABLE_SCORE) {
            if (v >= -TB_CURSED_WIN && v <= TB_CURSED_WIN) {
                tt_store<S>(0, 0, {v - 1, v + 1}, v);
                return leave(v);
            }
            if (better<S>(v, 0)) {
                tt_store<S>(0, 0, reaches<S>(v), v);
                if (at_least<S>(v, cut)) return leave(v);
            } else {
                tt_store<S>(0, 0, beats<S>(v), v);
                if (!better<S>(v, own)) return leave(v);
            }
        }
    }

    // Static evaluation, skipped when material alone puts the node far outside the window.
    int improving = 0;
    if (in_check[p]) {
        static_eval[p] = -Up<S> * IN_CHECK_EVAL;
    } else {
        const int parent_eval = static_eval[p - 1];
        const int centre = material + parent_eval;
        const int margin = parent_eval != 0 ? LAZY_EVAL_MARGIN : LAZY_EVAL_NO_PARENT;
        if ((centre - margin < beta && centre + margin > alpha) || parent_eval > ALWAYS_EVAL_ABOVE ||
            parent_eval < -ALWAYS_EVAL_ABOVE)
            static_eval[p] = evaluate(hash_key, pawn_key);
        else
            static_eval[p] = 0;
        improving = p > 2 && better<S>(static_eval[p], static_eval[p - 2]) ? 1 : 0;
    }
    const int estimate = static_eval[p] + material;
    const int d = iteration_depth - p;
    const bool may_prune_statically = !in_check[p] && !null_move_active[p - 1];

    // Reverse futility: far enough beyond the cut bound near the horizon.
    if (p >= iteration_depth - PRUNING_DEPTH && may_prune_statically &&
        at_least<S>(estimate - Up<S> * futility_margin[d], cut))
        return leave(cut);

    // Razoring: far short of the own bound with one or two plies left; trust quiescence if it
    // confirms.
    if (p >= iteration_depth - RAZOR_DEPTH && may_prune_statically &&
        better<S>(own - Up<S> * razor_margin[d], estimate)) {
        const int target = own - Up<S> * razor_margin[d];
        ply = p - 1;
        const int v = quiesce<S>(reaches<S>(target), material);
        if (better<S>(target, v)) return leave(v);
        ply = p;
    }

    // Killers two plies on belong to another part of the tree.
    killer1_from[p + 2] = killer1_to[p + 2] = 0;
    killer2_from[p + 2] = killer2_to[p + 2] = 0;

    // Null move: let the other side move twice; if S still reaches the cut bound, stop.
    if (!skip_null && may_prune_statically && at_least<S>(estimate, cut) &&
        ((game_phase <= ENDGAME_PHASE && !stalemate_check) || has_officer<S>())) {
        int reduction = NULL_MOVE_BASE + Up<S> * (estimate - cut) / NULL_MOVE_MARGIN_STEP +
                        (d >= NULL_MOVE_DEPTH_MIN ? d / NULL_MOVE_DEPTH_DIVISOR : 0);
        if (reduction > NULL_MOVE_MAX) reduction = NULL_MOVE_MAX;
        null_move_active[p] = 1;
        iteration_depth -= reduction;
        const int v = search<Them>(reaches<S>(cut), material);
        iteration_depth += reduction;
        null_move_active[p] = 0;
        // A mate found after a pass is not proven for the position, where S must move (Them may
        // be the one in zugzwang): the cut bound is all it shows.
        if (at_least<S>(v, cut)) return leave(mated<Them>(v) ? cut : v);
    }

    // Move phase.
    // No generator makes an en-passant capture, yet after the opponent's double step beside an
    // engine pawn it can be the engine's one way out of a check, or its one legal move. Where it
    // exists, the node tracks whether any move it searched or skipped was legal (as the stalemate
    // test does), and if none was, searches the capture. The mirror case cannot arise: the
    // engine never steps twice beside an opponent pawn.
    bool en_passant_escape = false;
    if constexpr (S == Side::Engine) {
        const int passed = moved_to[p - 1];
        // The key before the opponent's move tells a double step from a single one, and from a
        // null move, which leaves moved_to stale.
        en_passant_escape = moved_piece[p - 1] == OPPONENT_PAWN &&
                            key_history[p - 1] == (hash_key ^ zobrist[OPPONENT_PAWN][passed] ^
                                                   zobrist[OPPONENT_PAWN][passed + 20]) &&
                            (board[passed - 1] == ENGINE_PAWN || board[passed + 1] == ENGINE_PAWN);
        if (en_passant_escape) stalemate = 1;
    }
    const uint64_t saved_hash = hash_key;
    const uint64_t saved_pawn = pawn_key;
    const int first = p * PLY_BLOCK;
    int played = 0;  // moves put on the board (the table move included)
    int quiets = 0;  // quiet moves reached in the loop, skipped ones included
    int node_best_from = 0;
    int node_best_to = 0;
    // The score of a move refuted by the capture of S's king one ply on: an illegal move.
    const int refuted = king_capture_score<Them>(p + 1);

    const auto child_material = [&](int victim, int promoted) {
        return material + Up<S> * piece_value[victim] +
               (promoted ? Up<S> * (piece_value[Queen] - piece_value[Pawn]) : 0);
    };

    // Internal iterative deepening, without a table move and with depth to spare: a shallow
    // search of the same position (S still to move) to find one.
    if (table_from == 0 && p < iteration_depth - IID_MIN_DEPTH && !in_check[p]) {
        null_move_active[p] = 1;
        const int full_depth = iteration_depth;
        iteration_depth = p + (full_depth - p) / IID_DIVISOR;
        const int v = search<S>({alpha, beta}, material);
        if (!better<S>(v, own))  // failed on S's side: search once more, open beyond the own bound
            search<S>(S == Side::Engine ? Window{-OPEN_WINDOW, alpha + 1} : Window{beta - 1, OPEN_WINDOW},
                      material);
        null_move_active[p] = 0;
        iteration_depth = full_depth;
        int ignored = 0;
        tt_probe<S>(ignored, table_from, table_to);
    }

    // Table move first, with the full window, once validated against the board.
    if (table_from != 0) {
        const int valid = S == Side::Engine ? check_engine_move(table_from, table_to)
                                            : check_opponent_move(table_from, table_to);
        if (!valid) {
            table_from = 0;  // a key collision: dropped, and no internal deepening either
            table_to = 0;
        } else {
            const int from = table_from;
            const int to = table_to;
            const int mover = board[from];
            const int victim = board[to];
            move_from[first] = from;
            move_to[first] = to;
            const int promoted = make_move<S>(from, to, mover, victim);
            const int v = search<Them>(window_from<S>(own, cut), child_material(victim, promoted));
            if (stalemate && !own_king_attacked<S>()) stalemate = 0;
            unmake_move<S>(from, to, mover, victim, saved_hash, saved_pawn);
            played = 1;
            if (better<S>(v, own)) {
                own = v;
                if (victim == EMPTY) {
                    update_killers(from, to);
                    reward_quiet_move(S, mover, to);
                }
                if (at_least<S>(v, cut)) {
                    tt_store<S>(from, to, window_from<S>(own0, cut), v);
                    return leave(v);
                }
                if (v != refuted) update_pv(from, to);  // an illegal move is no move of the line
                node_best_from = from;
                node_best_to = to;
            }
        }
    }

    // Castles: only the engine's are searched. A castle that raises alpha leaves no best
    // move (castle codes are never stored), and its cut-off stores nothing.
    if constexpr (S == Side::Engine) {
        if (castle_rights() != 0) {
            const int first_code = engine_colour == 0 ? CASTLE_WHITE_KING_SIDE : CASTLE_BLACK_KING_SIDE;
            for (int code = first_code; code <= first_code + 1; ++code) {
                if (!engine_castle_legal(code)) continue;
                move_from[first] = code;
                move_to[first] = code;
                make_engine_castle(code);
                compute_keys();
                stalemate = 0;  // a castle is searched only when it is legal
                const int v = search<Them>({alpha, beta}, material);
                unmake_engine_castle(code);
                hash_key = saved_hash;
                pawn_key = saved_pawn;
                if (v > alpha) {
                    alpha = v;
                    node_best_from = 0;
                    node_best_to = 0;
                    if (v >= beta) return leave(v);
                }
            }
        }
    }

    // All moves; the engine's generation also polls input and the clock.
    if constexpr (S == Side::Engine)
        generate_engine_moves();
    else
        generate_opponent_moves();
    if (captures_king<S>()) return leave(king_capture_score<S>(p));
    const int last = list_end<S>();

    // Ordering: the table move last, killers above other quiet moves, losing captures
    // below everything.
    // The opponent's killer scores sit one below the engine's.
    constexpr int KillerBase = S == Side::Engine ? ENGINE_KILLER_BASE : ENGINE_KILLER_BASE - 1;
    for (int slot = first; slot <= last; ++slot) {
        const int from = move_from[slot];
        const int to = move_to[slot];
        if (from == table_from && to == table_to) {
            move_score[slot] = TABLE_MOVE_RESCORE;
            continue;
        }
        const int victim = board[to];
        if (victim == EMPTY) {
            if (p > 2 && from == killer2_from[p - 2] && to == killer2_to[p - 2])
                move_score[slot] = KillerBase;
            if (p > 2 && from == killer1_from[p - 2] && to == killer1_to[p - 2])
                move_score[slot] = KillerBase + 1;
            if (from == killer2_from[p] && to == killer2_to[p]) move_score[slot] = KillerBase + 2;
            if (from == killer1_from[p] && to == killer1_to[p]) move_score[slot] = KillerBase + 3;
            continue;
        }
        const int mover = board[from];
        if (exchange_value[victim] >= exchange_value[mover]) continue;
        make_move<S>(from, to, mover, victim);  // a promotion puts the queen on the square
        const int s = exchange_first<Them>({-ORDERING_EXCHANGE_WINDOW, ORDERING_EXCHANGE_WINDOW},
                                           Up<S> * exchange_value[victim], to);
        unmake_move<S>(from, to, mover, victim, saved_hash, saved_pawn);
        const int loss = -Up<S> * s;
        if (loss > 0) move_score[slot] = -loss - LOSING_CAPTURE_OFFSET;
    }
    const bool futile = p >= iteration_depth - PRUNING_DEPTH &&
                        !better<S>(static_eval[p] + material, own - Up<S> * futility_margin[d - 1]);

    // Move loop. A move pruned unsearched (futility, move count, exchange) is still tested
    // for legality while no legal move has been seen, so pruning never fakes a stalemate; and
    // it is remembered, so that pruning never fakes a mate either.
    int pruned = 0;
    const auto prove_not_stalemated = [&](int slot, int from, int to, int mover, int victim) {
        pruned_slots[p][pruned++] = slot;
        if (!stalemate) return;
        make_move<S>(from, to, mover, victim);
        if (!own_king_attacked<S>()) stalemate = 0;
        unmake_move<S>(from, to, mover, victim, saved_hash, saved_pawn);
    };
    // A searched move's score against the node's: improvement, cut-off (true: the node
    // returns v). A move refuted by the capture of S's king raises the score only where S has
    // nothing better yet; it is no move of the line.
    const auto settle = [&](int slot, int from, int to, int mover, bool quiet, int v) {
        if (!better<S>(v, own)) return false;
        own = v;
        if (quiet) {
            update_killers(from, to);
            reward_quiet_move(S, mover, to);
        }
        if (at_least<S>(v, cut)) {
            // Punish the quiet moves tried before the refutation, searched or not.
            for (int other_slot = first; other_slot <= last; ++other_slot) {
                if (other_slot != slot && move_score[other_slot] == PICK_TAKEN &&
                    board[move_to[other_slot]] == EMPTY)
                    penalise_quiet_move(S, board[move_from[other_slot]], move_to[other_slot]);
            }
            tt_store<S>(from, to, window_from<S>(own0, cut), v);
            return true;
        }
        if (v != refuted) update_pv(from, to);
        node_best_from = from;
        node_best_to = to;
        return false;
    };
    const int moves = last - first + 1;
    for (int n = 0; n < moves; ++n) {
        // Next move; the table move was searched already.
        int slot;
        if (n < PICKS_BEFORE_SORT) {
            slot = pick_best_move();
        } else {
            if (n == PICKS_BEFORE_SORT) {
                [[maybe_unused]] const int untaken = sort_untaken_moves();
                assert(untaken == moves - PICKS_BEFORE_SORT);
            }
            slot = sorted_moves[p][n - PICKS_BEFORE_SORT];
            move_score[slot] = PICK_TAKEN;
        }
        const int from = move_from[slot];
        const int to = move_to[slot];
        if (from == table_from && to == table_to) continue;

        // A prunable quiet move cannot give check and is neither the killer nor a pawn about
        // to promote (the engine's beyond row 8, the opponent's below row 4).
        const int mover = board[from];
        const int victim = board[to];
        const bool quiet = victim == EMPTY;
        const bool pawn_near_promotion =
            S == Side::Engine ? mover == ENGINE_PAWN && from > 80 : mover == OPPONENT_PAWN && from < 40;
        const bool prunable = quiet && !in_check[p] && !(from == killer1_from[p] && to == killer1_to[p]) &&
                              !pawn_near_promotion && cannot_reach_king(mover, to, own_king_sq<Them>());
        if (quiet) ++quiets;

        // Futility.
        if (prunable && futile) {
            prove_not_stalemated(slot, from, to, mover, victim);
            continue;
        }

        // Late-move reduction and predicted depth; move-count pruning.
        const int reduction = lmr_reduction[d][played + 1];
        const int predicted = d - reduction > 0 ? d - reduction : 0;
        if (prunable && quiets >= lmp_limit[improving][predicted]) {
            prove_not_stalemated(slot, from, to, mover, victim);
            continue;
        }

        // Play it.
        const int promoted = make_move<S>(from, to, mover, victim);
        const int material_after = child_material(victim, promoted);
        ++played;

        // Exchange pruning: the other side wins too much on the to-square.
        if (p >= iteration_depth - PRUNING_DEPTH) {
            bool loses = false;
            if (quiet) {
                const int w = -Up<S> * QUIET_EXCHANGE_FACTOR * predicted * predicted;
                loses = better<Them>(exchange_first<Them>(beats<Them>(w), 0, to), w);
            } else if (quiets >= 1) {
                const int w = -Up<S> * CAPTURE_EXCHANGE_FACTOR * predicted;
                loses =
                    better<Them>(exchange_first<Them>(beats<Them>(w), Up<S> * exchange_value[victim], to), w);
            }
            if (loses) {
                pruned_slots[p][pruned++] = slot;
                if (stalemate && !own_king_attacked<S>()) stalemate = 0;
                unmake_move<S>(from, to, mover, victim, saved_hash, saved_pawn);
                continue;
            }
        }

        // Late-move reduction applies? Pawns advanced past the middle (the engine's above row
        // 6, the opponent's below it) are never reduced; the check test runs last.
        const bool advanced_pawn =
            S == Side::Engine ? mover == ENGINE_PAWN && from > 60 : mover == OPPONENT_PAWN && from < 60;
        const bool reduce = !in_check[p] && d >= LMR_MIN_DEPTH && reduction != 0 && !advanced_pawn &&
                            (quiet || quiets >= lmp_limit[improving][predicted] ||
                             !better<S>(static_eval[p] + material_after, own)) &&
                            !their_king_attacked<S>();

        // Searches: reduced zero window, zero window, full window.
        int v;
        if (reduce) {
            const bool is_killer = (from == killer1_from[p] && to == killer1_to[p]) ||
                                   (from == killer2_from[p] && to == killer2_to[p]);
            const int history =
                S == Side::Engine
                    ? shared_load(ordering->engine_history[moved_piece[p - 1]][moved_to[p - 1]][mover][to]) +
                          shared_load(ordering->engine_piece_square_order[mover][to])
                    : shared_load(
                          ordering->opponent_history[moved_piece[p - 1]][moved_to[p - 1]][mover][to]) +
                          shared_load(ordering->opponent_piece_square_order[mover][to]);
            int r = reduction + (pv_node ? 0 : 1) + (1 - improving) - (is_killer ? 1 : 0) -
                    history / HISTORY_REDUCTION_UNIT;
            if (r < 0) r = 0;
            while (d - r < LMR_MIN_CHILD_DEPTH) --r;
            iteration_depth -= r;
            v = search<Them>(beats<S>(own), material_after);
            iteration_depth += r;
            if (better<S>(v, own)) v = search<Them>(window_from<S>(own, cut), material_after);
        } else if (pv_node && played == 1) {
            v = search<Them>(window_from<S>(own, cut), material_after);
        } else {
            v = search<Them>(beats<S>(own), material_after);
            if (pv_node && better<S>(v, own)) v = search<Them>(window_from<S>(own, cut), material_after);
        }

        // A move after which S's king is safe proves S is not stalemated.
        if (stalemate && !own_king_attacked<S>()) stalemate = 0;

        // Take the move back.
        unmake_move<S>(from, to, mover, victim, saved_hash, saved_pawn);

        // Score, bound, killers and history; a cut-off ends the node.
        if (settle(slot, from, to, mover, quiet, v)) return leave(v);

        // Input or the clock stopped the search.
        if (search_aborted != SearchAborted::Running) break;
    }

    // Pruning takes a skipped move to be no better than the node's score, which is false when
    // that score says S is mated (often only because every searched move was illegal): any
    // legal move is better than a mate that is not there. The skipped legal moves are then
    // searched, at full depth and with the full window, until the score is no mate against S;
    // a mate score thus stands only once no legal move is left unsearched.
    for (int i = 0; i < pruned && search_aborted == SearchAborted::Running && mated<S>(own); ++i) {
        const int slot = pruned_slots[p][i];
        const int from = move_from[slot];
        const int to = move_to[slot];
        const int mover = board[from];
        const int victim = board[to];
        const int promoted = make_move<S>(from, to, mover, victim);
        // An illegal move scores as its search would have: the capture of S's king (a mate
        // where S has nothing better), not the node's bound, which would stand for a score no
        // position has.
        int v = refuted;
        if (!own_king_attacked<S>())
            v = search<Them>(window_from<S>(own, cut), child_material(victim, promoted));
        unmake_move<S>(from, to, mover, victim, saved_hash, saved_pawn);
        if (settle(slot, from, to, mover, victim == EMPTY, v)) return leave(v);
    }

    // The en-passant escape, when no searched or skipped move was legal.
    if constexpr (S == Side::Engine) {
        if (en_passant_escape && stalemate && search_aborted == SearchAborted::Running) {
            const int passed = moved_to[p - 1];
            const int to = passed + 10;
            for (const int from : {passed - 1, passed + 1}) {
                if (board[from] != ENGINE_PAWN) continue;
                make_move<S>(from, to, ENGINE_PAWN, EMPTY);
                board[passed] = EMPTY;  // its list entry stays, stale, as a captured piece's does
                hash_key ^= zobrist[OPPONENT_PAWN][passed];
                pawn_key ^= zobrist[OPPONENT_PAWN][passed];
                int v = own;
                if (!own_king_attacked<S>()) {
                    stalemate = 0;
                    v = search<Them>(window_from<S>(own, cut), child_material(OPPONENT_PAWN, 0));
                }
                board[passed] = OPPONENT_PAWN;
                unmake_move<S>(from, to, ENGINE_PAWN, EMPTY, saved_hash, saved_pawn);
                if (settle(-1, from, to, ENGINE_PAWN, false, v)) return leave(v);
            }
        }
    }

    // Stalemate: no move was shown to be legal and S is not in check.
    if (stalemate && !in_check[p]) return leave(0);
    if (own == own0) {
        node_best_from = 0;
        node_best_to = 0;
    }
    tt_store<S>(node_best_from, node_best_to, window_from<S>(own0, cut), own);
    return leave(own);
}

int SearchThread::side_without_pieces() {
    return !has_officer<Side::Engine>() || !has_officer<Side::Opponent>() ? 1 : 0;
}

int SearchThread::search_engine_node(int alpha, int beta, int material) {
    return search_node<Side::Engine>(alpha, beta, material);
}
int SearchThread::search_opponent_node(int beta, int alpha, int material) {
    return search_node<Side::Opponent>(alpha, beta, material);
}

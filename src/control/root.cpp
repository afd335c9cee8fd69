// The top ply of the tree: the legal root list, the one-ply first pass, the aspiration root
// search with its re-searches, and the ordering of the root list between iterations.
#include <algorithm>
#include <cassert>
#include <cstdint>

#include "book/book.h"
#include "control/control.h"
#include "control/mate.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/history.h"
#include "position/keys.h"
#include "position/learn_table.h"
#include "position/make.h"
#include "position/position.h"
#include "position/shared_cell.h"
#include "search/search.h"
#include "search/search_thread.h"

namespace {

constexpr int MATE_ACCEPTED = 31999;    // a score this high is taken without re-search
constexpr int FIRST_STEP = 16;          // first widening of the aspiration window
constexpr int FULL_DEPTH_MOVES = 4;     // the first moves of the list are never reduced
constexpr int ADVANCED_PAWN_FROM = 60;  // pawn moves from beyond this square are never reduced
constexpr int PROMOTION_FIRST = 91, PROMOTION_LAST = 98;
// A subtree size as an ordering score: far above any score the list holds otherwise, and far enough
// below the top of an int that the best move's "largest plus one" cannot overflow, however long the
// search (a long analysis counts more than 2^31 nodes for one move).
constexpr int64_t MOST_SUBTREE_SCORE = int64_t{1} << 30;

bool is_castle(int from) { return from > BORDER; }

// No score lies between the tables' results and the mates, so a window bound there would come back
// from the search as a value no position has. A bound that lands there moves to the gap's near
// edge, the last place a result short of a mate can be; a bound widened after failing there goes
// on past the gap to the mates' side of it (a lower bound to the floor: below the gap there are
// only mates).
int lower_bound_off_the_gap(int alpha, bool widened) {
    if (alpha > TB_WIN && alpha <= MATE_BOUND) return TB_WIN;
    if (alpha < -TB_WIN && alpha >= -MATE_BOUND) return widened ? -OPEN_WINDOW + 1 : -TB_WIN;
    return alpha;
}
int upper_bound_off_the_gap(int beta, bool widened) {
    if (beta > TB_WIN && beta <= MATE_BOUND) return widened ? MATE_ACCEPTED : TB_WIN;
    if (beta < -TB_WIN && beta >= -MATE_BOUND) return -TB_WIN;
    return beta;
}

bool promotes(int mover, int to) {
    return mover == ENGINE_PAWN && to >= PROMOTION_FIRST && to <= PROMOTION_LAST;
}
}  // namespace

// Puts the move of slot s on the board and updates pawn_key. Returns the hash key of the new
// position without storing it (a castle recomputes and so stores both keys). root_hash is the
// root's key; *material (if given) gains the promotion.
uint64_t Searcher::make_root_move(int s, uint64_t root_hash, RootMove& m, int* material) {
    m.from = move_from[s];
    m.to = move_to[s];
    if (is_castle(m.from)) {
        m.mover = m.victim = EMPTY;
        make_engine_castle(m.from);
        compute_keys();
        return hash_key;
    }
    m.mover = board[m.from];
    m.victim = board[m.to];
    move_engine_entry(m.from, m.to);
    board[m.from] = EMPTY;
    board[m.to] = m.mover;
    moved_to[1] = m.to;
    moved_piece[1] = m.mover;
    uint64_t h = root_hash ^ zobrist[m.mover][m.to] ^ zobrist[m.mover][m.from] ^ zobrist[m.victim][m.to];
    if (m.victim == OPPONENT_PAWN) pawn_key ^= zobrist[OPPONENT_PAWN][m.to];
    if (m.mover == ENGINE_PAWN) {
        pawn_key ^= zobrist[ENGINE_PAWN][m.from];
        if (!promotes(m.mover, m.to)) pawn_key ^= zobrist[ENGINE_PAWN][m.to];
    }
    if (promotes(m.mover, m.to)) {
        board[m.to] = ENGINE_QUEEN;
        h ^= zobrist[ENGINE_QUEEN][m.to] ^ zobrist[ENGINE_PAWN][m.to];
        if (material) *material += piece_value[ENGINE_QUEEN] - piece_value[ENGINE_PAWN];
    }
    return h;
}

// With a root move on the board: is the opponent, not in check, left without a legal move? Such a
// move draws however well the engine stands, while the node search scores it as a mate (the
// capture of the king) whenever its own stalemate test is off or the node is cut short. The
// replies go into the block of ply 2, which the child search overwrites anyway; the keys come back
// from copies.
bool Searcher::stalemates_opponent() {
    if (opponent_king_attacked()) return false;
    const uint64_t saved_hash = hash_key, saved_pawn = pawn_key;
    ++ply;
    generate_opponent_moves();
    bool stalemate = true;
    for (int s = ply * PLY_BLOCK; s <= opponent_list_end && stalemate; ++s) {
        const int from = move_from[s], to = move_to[s];
        const int mover = board[from], victim = board[to];
        make_opponent_move(from, to, mover, victim);
        if (!opponent_king_attacked()) stalemate = false;
        unmake_opponent_move(from, to, mover, victim, saved_hash, saved_pawn);
    }
    --ply;
    return stalemate;
}

// Takes a root move back; both keys come back from the root's copies.
void Searcher::unmake_root_move(const RootMove& m, uint64_t root_hash, uint64_t root_pawn) {
    if (is_castle(m.from)) {
        unmake_engine_castle(m.from);
    } else {
        move_engine_entry(m.to, m.from);
        board[m.from] = m.mover;
        board[m.to] = m.victim;
    }
    pawn_key = root_pawn;
    hash_key = root_hash;
}

// The root rewards a quiet move in the piece-square order table only: the history table has
// no previous move to key it by at the root.
void Searcher::reward_root_move(int piece, int to) {
    const int w = history_weight[iteration_depth - ply];
    int& cell = ordering->engine_piece_square_order[piece][to];
    const int v = shared_load(cell);
    shared_store(cell, v + 32 * w - (v * w) / 512);
}

void Searcher::exchange_slots(int a, int b) {
    int t = move_from[a];
    move_from[a] = move_from[b];
    move_from[b] = t;
    t = move_to[a];
    move_to[a] = move_to[b];
    move_to[b] = t;
    t = move_score[a];
    move_score[a] = move_score[b];
    move_score[b] = t;
    t = root_move_material[a];
    root_move_material[a] = root_move_material[b];
    root_move_material[b] = t;
}

bool Searcher::is_best_root_move(int s) {
    return move_from[s] == killer1_from[1] && move_to[s] == killer1_to[1];
}

void Searcher::build_root_move_list(uint64_t start_pawn_key, uint64_t start_hash_key, int material) {
    // Every pseudo-legal move; the generation also polls input and the clock.
    generate_engine_moves();
    iteration_depth -= 10;
    if (engine_list_end >= ROOT_FIRST_SLOT) {
        // The generation may have evaluated (and so touched the keys): restore them.
        pawn_key = start_pawn_key;
        hash_key = start_hash_key;
        for (int s = ROOT_FIRST_SLOT; s <= engine_list_end; ++s) root_move_material[s] = material;
    }

    // Legality: board only, no keys. A king may not step next to the other king, and no move
    // may leave the engine's king attacked.
    for (int s = ROOT_FIRST_SLOT; s <= engine_list_end; ++s) {
        const int from = move_from[s], to = move_to[s];
        const int mover = board[from], victim = board[to];
        move_engine_entry(from, to);
        board[from] = EMPTY;
        board[to] = mover;
        const int gap = to > opponent_king_sq ? to - opponent_king_sq : opponent_king_sq - to;
        const bool next_to_king = mover == ENGINE_KING && (gap == 1 || gap == 9 || gap == 10 || gap == 11);
        if (next_to_king || engine_king_attacked()) move_score[s] = ILLEGAL_ROOT_MOVE;
        move_engine_entry(to, from);
        board[from] = mover;
        board[to] = victim;
    }

    // Castles, appended in the fixed order king side, queen side.
    const int rights = castle_rights();
    if (rights != 0) {
        const int first_code = engine_colour == 0 ? CASTLE_WHITE_KING_SIDE : CASTLE_BLACK_KING_SIDE;
        for (int bit = 0; bit < 2; ++bit) {
            const int code = first_code + bit;
            if (!(rights & (1 << bit)) || !engine_castle_legal(code)) continue;
            if (engine_list_end + 1 > ROOT_LAST_SLOT_LIMIT) break;  // the block is full
            const int s = ++engine_list_end;
            move_from[s] = move_to[s] = code;
            root_move_material[s] = material;
            move_score[s] = material;
        }
    }

    // Sort, then cut the illegal moves off the end.
    sort_root_moves(ROOT_FIRST_SLOT, engine_list_end);
    for (int s = ROOT_FIRST_SLOT; s <= engine_list_end; ++s) {
        if (move_score[s] == ILLEGAL_ROOT_MOVE) {
            engine_list_end = s - 1;
            break;
        }
    }
}

int Searcher::root_first_pass() {
    const int last = engine_list_end;
    const uint64_t root_hash = hash_key, root_pawn = pawn_key;
    root_score_bound = ScoreBound::Exact;  // every move scored, none against a window
    in_check[1] = 0;
    ply = 1;
    if (engine_king_attacked()) in_check[1] = 1;
    int best = -OPEN_WINDOW;

    for (int s = ROOT_FIRST_SLOT; s <= last; ++s) {
        RootMove m;
        const uint64_t h = make_root_move(s, root_hash, m, nullptr);
        // The promotion gain and the root material are the same for every ordering purpose.
        int score = evaluate(h, pawn_key) + piece_value[m.victim];
        // A stalemate is worth 0 whatever the material: minus the root balance in this frame.
        if (stalemates_opponent()) score = -root_move_material[s];
        if (search_aborted != SearchAborted::Running) score = best;
        if (score > best) {
            killer1_from[1] = m.from;
            killer1_to[1] = m.to;
            best = score;
            if (m.victim == EMPTY && !is_castle(m.from)) reward_root_move(m.mover, m.to);
            update_pv(m.from, m.to);
        }
        unmake_root_move(m, root_hash, root_pawn);
        move_score[s] = score;
        if (search_aborted != SearchAborted::Running) break;
    }

    for (int s = ROOT_FIRST_SLOT; s <= last; ++s)
        if (is_best_root_move(s)) move_score[s] += BEST_ROOT_MOVE_SCORE;
    sort_root_moves(ROOT_FIRST_SLOT, last);
    return best;
}

int Searcher::root_search(int alpha, int beta) {
    alpha = lower_bound_off_the_gap(alpha, false);
    beta = upper_bound_off_the_gap(beta, false);
    const int last = engine_list_end;
    const uint64_t root_hash = hash_key, root_pawn = pawn_key;
    in_check[1] = 0;
    ply = 1;
    key_history[1] = hash_key;
    if (engine_king_attacked()) in_check[1] = 1;
    int t = alpha;  // alpha before the latest improvement
    int step = FIRST_STEP;
    int low = 0;   // fail-low re-searches of the first move
    int high = 0;  // fail-high re-searches of the current move
    // What alpha is: until a move raises it, every move searched is at most alpha; a move that raised
    // it to beta or beyond (failed_high_with) has that as a lower bound until it is searched again.
    ScoreBound bound = ScoreBound::Upper;
    int failed_high_with = alpha;

    for (int s = ROOT_FIRST_SLOT; s <= last;) {
        // Every move after the first gets a zero window, unless it is being re-searched.
        if (low == 0 && high == 0 && s != ROOT_FIRST_SLOT) beta = alpha + 1;
        if (root_move_hook)
            root_move_hook({iteration_depth, move_from[s], move_to[s], s - ROOT_FIRST_SLOT + 1});

        // Put the move on the board; the child sees the new keys.
        int material = root_move_material[s];
        RootMove m;
        hash_key = make_root_move(s, root_hash, m, &material);
        const int64_t before = node_count;

        // Score it: a repeated game position or a stalemate is a draw; late quiet moves are
        // tried reduced. A search's board stands in the engine's colours (force mode never
        // searches).
        int v;
        if ((game_history != nullptr && game_history->count_repetitions(*this, engine_colour) != 0) ||
            stalemates_opponent()) {
            v = 0;
        } else {
            const int i = s - ROOT_FIRST_SLOT;
            const int reduction = lmr_reduction[iteration_depth - ply][i + 1];
            const bool reducible = low == 0 && high == 0 && ply <= iteration_depth - 3 &&
                                   piece_value[m.victim] == 0 && reduction != 0 &&
                                   !(m.mover == ENGINE_PAWN && m.from > ADVANCED_PAWN_FROM) &&
                                   i + 1 > FULL_DEPTH_MOVES && !opponent_king_attacked();
            if (reducible) {
                iteration_depth -= reduction;
                v = root_child_search(*this, alpha + 1, alpha, material);
                iteration_depth += reduction;
                if (v > alpha) v = root_child_search(*this, beta, alpha, material + piece_value[m.victim]);
            } else {
                v = root_child_search(*this, beta, alpha, material + piece_value[m.victim]);
            }
        }

        // The subtree size orders the next iteration; an aborted score counts for nothing.
        move_score[s] = static_cast<int>(std::min(node_count - before, MOST_SUBTREE_SCORE));
        if (search_aborted != SearchAborted::Running) v = alpha;
        unmake_root_move(m, root_hash, root_pawn);

        if (v > alpha) {
            // New best move.
            t = alpha;
            alpha = v;
            killer1_from[1] = m.from;
            killer1_to[1] = m.to;
            if (m.victim == EMPTY && !is_castle(m.from)) reward_root_move(m.mover, m.to);
            update_pv(m.from, m.to);
            bound = v >= beta ? ScoreBound::Lower : ScoreBound::Exact;
            failed_high_with = v;
        } else if (high == 0 && s == ROOT_FIRST_SLOT && alpha > -OPEN_WINDOW + 1) {
            // The first move failed low: lower alpha by a growing step, pull beta to the
            // middle of the old window, and search it again. No move has improved yet, so t is
            // still the alpha this call received. Once alpha is at its floor the window cannot
            // widen any more: a score pinned there (a side whose every move is pruned returns
            // its bound) would be searched again forever while the step overflowed.
            if (search_aborted != SearchAborted::Running) break;
            beta = upper_bound_off_the_gap((beta + t) / 2, false);
            alpha = lower_bound_off_the_gap(alpha - step, true);
            if (alpha < -OPEN_WINDOW) alpha = -OPEN_WINDOW + 1;
            step = step + 5 + step / 4;
            ++low;
            continue;
        }

        // Input or the clock stopped the search.
        if (search_aborted != SearchAborted::Running) break;

        // Fail high: restore alpha, raise beta by the growing step, search the move again.
        if (low == 0 && v >= beta && v < MATE_ACCEPTED) {
            ++high;
            alpha = t;
            beta = upper_bound_off_the_gap(beta + step, true);
            if (beta > OPEN_WINDOW)
                beta = MATE_ACCEPTED;
            else
                step = step + 5 + step / 4;
            pv_from[1][2] = 0;
            pv_to[1][2] = 0;
            continue;
        }

        // On to the next root move with a fresh window. A move searched again after failing high is
        // settled by that search, even one that came back no better than alpha (it stays the best).
        if (high != 0 && v < beta) bound = ScoreBound::Exact;
        low = 0;
        high = 0;
        ++s;
    }

    // Stopped while the best move was searched again after failing high: alpha went back to the
    // score before it, and the move is worth at least what it failed high with.
    if (bound == ScoreBound::Lower) alpha = std::max(alpha, failed_high_with);
    // A score at the tables' edge or beyond that is no mate is a bound come back through the table:
    // a mate not found yet (or, on the other side, no mate after all).
    if (bound == ScoreBound::Exact && mate_moves(alpha) == 0 && (alpha >= TB_WIN || alpha <= -TB_WIN))
        bound = alpha > 0 ? ScoreBound::Lower : ScoreBound::Upper;
    root_score_bound = bound;

    // The best move ranks above every subtree size, then the list is re-ordered.
    int most = 0;
    for (int s = ROOT_FIRST_SLOT; s <= last; ++s)
        if (move_score[s] > most) most = move_score[s];
    for (int s = ROOT_FIRST_SLOT; s <= last; ++s) {
        if (is_best_root_move(s)) {
            move_score[s] = most + 1;
            break;
        }
    }
    sort_root_moves(ROOT_FIRST_SLOT, last);

    // Only a finished pass of some depth with a score short of mate is worth remembering, and only
    // by a search that learns.
    if (root_limits.learn) record_learned_position(alpha);
    bring_best_to_front(last);
    return alpha;
}

void Searcher::sort_root_moves(int lo, int hi) {
    while (lo < hi) {
        exchange_slots(lo, (lo + hi) / 2);
        const int pivot = move_score[lo];
        int last = lo;
        for (int j = lo + 1; j <= hi; ++j)
            if (move_score[j] > pivot) exchange_slots(++last, j);
        exchange_slots(lo, last);
        sort_root_moves(lo, last - 1);
        lo = last + 1;
    }
}

void Searcher::bring_best_to_front(int last) {
    for (int s = ROOT_FIRST_SLOT; s <= last; ++s) {
        if (!is_best_root_move(s)) continue;
        const int old_front_score = move_score[ROOT_FIRST_SLOT];
        exchange_slots(s, ROOT_FIRST_SLOT);
        move_score[s] = old_front_score;
        move_score[ROOT_FIRST_SLOT] = BEST_ROOT_MOVE_SCORE;
    }
}

void Searcher::save_pv_as_killers() {
    for (int k = 1; k <= pv_end; ++k) {
        killer1_from[k] = pv_from[1][k];
        killer1_to[k] = pv_to[1][k];
    }
}

void Searcher::record_learned_position(int score) {
    if (learn_switch == nullptr || !*learn_switch) return;
    if (search_aborted != SearchAborted::Running || iteration_depth <= 3) return;
    if (score < -LEARN_SCORE_LIMIT || score > LEARN_SCORE_LIMIT) return;

    const int64_t key = learn_key_of(hash_key);
    const int i = static_cast<int>(key & LEARN_INDEX_MASK);
    // Helper threads probe the table while this thread writes it.
    shared_store(learn->learn_key[i], key);
    shared_store(learn->learn_score[i], score);
    shared_store(learn->learn_depth[i], iteration_depth - ply);
    // Without a best move the entry keeps the move it had.
    if (killer1_from[1] != 0) {
        shared_store(learn->learn_from[i], killer1_from[1]);
        shared_store(learn->learn_to[i], killer1_to[1]);
    }
}

#include "search/search_thread.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "eval/eval.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/make.h"
#include "position/pages.h"
#include "position/tt.h"

int futility_margin[64];
int razor_margin[64];
int lmr_reduction[256][256];
int lmp_limit[2][256];

namespace {

constexpr int FUTILITY_STEP = 70;  // margin per ply of remaining depth; also the margin at depth 0
constexpr int RAZOR_MARGIN_HORIZON = 200;
constexpr int RAZOR_MARGIN = 300;
constexpr double LMR_SCALE = 0.5128205128205129;  // ln m * ln d scaled so that d = 2 first reduces at m = 17
constexpr int LMP_DEPTHS = 9;                     // predicted depths 0..8 have a quiet-move budget
constexpr int LMP_UNLIMITED = 256;
constexpr int LMP_BUDGET[2][LMP_DEPTHS] = {
    {0, 3, 4, 7, 12, 16, 22, 28, 38},   // not improving
    {0, 5, 8, 13, 21, 31, 43, 57, 74},  // improving
};

}  // namespace

void fill_constant_tables() {
    init_square_tables();
    init_mvv_lva();
    init_history_weight();
    init_search_tables();
}

void SearchThread::advise_large_tables() {
    advise_large_pages(eval_cache, sizeof eval_cache);
    advise_large_pages(pawn_cache, sizeof pawn_cache);
}

namespace {

template <typename... Arrays>
void zero_arrays(Arrays&... arrays) {
    (std::memset(arrays, 0, sizeof arrays), ...);
}

}  // namespace

void SearchThread::forget_search_memory() {
    zero_arrays(killer1_from, killer1_to, killer2_from, killer2_to, pv_from, pv_to, in_check,
                null_move_active, key_history, static_eval, checker_sq, moved_to, moved_piece);
}

void init_search_tables() {
    futility_margin[0] = FUTILITY_STEP;
    razor_margin[0] = RAZOR_MARGIN_HORIZON;
    for (int d = 1; d < 64; ++d) {
        futility_margin[d] = FUTILITY_STEP * d;
        razor_margin[d] = RAZOR_MARGIN;
    }
    for (int d = 0; d < 256; ++d) {
        for (int m = 0; m < 256; ++m) {
            int r = 0;
            if (d >= 2 && m >= 2) {
                // The product of the logarithms is formed first: the table must match bit for bit.
                const double product = std::log(static_cast<double>(m)) * std::log(static_cast<double>(d));
                const double value = std::floor(product * LMR_SCALE);
                if (value >= 1) r = static_cast<int>(value);
            }
            lmr_reduction[d][m] = r;
        }
    }
    for (int improving = 0; improving < 2; ++improving)
        for (int p = 0; p < 256; ++p)
            lmp_limit[improving][p] = p < LMP_DEPTHS ? LMP_BUDGET[improving][p] : LMP_UNLIMITED;
}

int SearchThread::pick_best_move() {
    const int first = ply * PLY_BLOCK;
    int best_slot = -1;
    int best_score = PICK_TAKEN;
    for (int slot = first; move_score[slot] != STOP_MARK; ++slot) {
        if (move_score[slot] > best_score) {  // strictly larger: ties go to the lower slot
            best_score = move_score[slot];
            best_slot = slot;
        }
    }
    assert(best_slot >= 0 && "pick_best_move called more often than the list has moves");
    move_score[best_slot] = PICK_TAKEN;
    return best_slot;
}

int SearchThread::sort_untaken_moves() {
    const int first = ply * PLY_BLOCK;
    int* order = sorted_moves[ply];
    int count = 0;
    // Insertion in slot order, each slot behind every one scored at least as high: equal scores
    // keep the lower slot first, as the picker's strict comparison does.
    for (int slot = first; move_score[slot] != STOP_MARK; ++slot) {
        const int score = move_score[slot];
        if (score <= PICK_TAKEN) continue;
        int i = count++;
        for (; i > 0 && move_score[order[i - 1]] < score; --i) order[i] = order[i - 1];
        order[i] = slot;
    }
    return count;
}

void SearchThread::update_pv(int from, int to) {
    const int p = ply;
    assert(p + 1 < MAX_PLY && pv_end < MAX_PLY);
    pv_from[p][p] = from;
    pv_to[p][p] = to;
    for (int c = p + 1; c <= pv_end; ++c) {
        pv_from[p][c] = pv_from[p + 1][c];
        pv_to[p][c] = pv_to[p + 1][c];
    }
}

void SearchThread::update_killers(int from, int to) {
    const int p = ply;
    if (from == killer1_from[p] && to == killer1_to[p]) return;
    killer2_from[p] = killer1_from[p];
    killer2_to[p] = killer1_to[p];
    killer1_from[p] = from;
    killer1_to[p] = to;
}

#include "movegen/movestack.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <new>

#include "movegen/movegen.h"
#include "position/make.h"
#include "position/pages.h"
#include "position/position.h"
#include "position/shared_cell.h"

int mvv_lva[32 * 32];
int history_weight[64];

namespace {

// Capture scores by kind, in the order queen, rook, bishop, knight, pawn, king. The victim
// decides first (steps of 1200), the attacker second (cheapest attacker highest); any
// capture of a king outranks everything.
constexpr int VICTIM_BASE[6] = {47800, 46600, 45400, 44200, 43000, 49000};
constexpr int ATTACKER_PENALTY[6] = {800, 600, 400, 200, 0, 900};
constexpr int KING_KIND = 5;

constexpr int ENGINE_KINDS[6] = {ENGINE_QUEEN,  ENGINE_ROOK, ENGINE_BISHOP,
                                 ENGINE_KNIGHT, ENGINE_PAWN, ENGINE_KING};
constexpr int OPPONENT_KINDS[6] = {OPPONENT_QUEEN,  OPPONENT_ROOK, OPPONENT_BISHOP,
                                   OPPONENT_KNIGHT, OPPONENT_PAWN, OPPONENT_KING};

constexpr int HISTORY_WEIGHT_CAP = 400;

template <Side S>
auto& history_table(OrderingTables& tables) {
    if constexpr (S == Side::Engine)
        return tables.engine_history;
    else
        return tables.opponent_history;
}

template <Side S>
auto& piece_square_order_table(OrderingTables& tables) {
    if constexpr (S == Side::Engine)
        return tables.engine_piece_square_order;
    else
        return tables.opponent_piece_square_order;
}

// Reward: v + 32w - vw/512 pulls towards +16384. Penalty: v - vw/512 - 32w pulls towards
// -16384. Divisions truncate toward zero, as C++ does.
// Every search thread updates the one pair of tables: an update lost to another thread's is
// harmless.
template <bool Reward>
void update_entry(int& cell, int w) {
    const int v = shared_load(cell);
    if constexpr (Reward)
        shared_store(cell, v + 32 * w - (v * w) / 512);
    else
        shared_store(cell, v - (v * w) / 512 - 32 * w);
}

}  // namespace

template <Side S, bool Reward>
void MoveGen::update_quiet_move(int piece, int to) {
    const int depth = iteration_depth - ply;
    assert(depth >= 0 && depth < 64);
    const int w = history_weight[depth];
    update_entry<Reward>(piece_square_order_table<S>(*ordering)[piece][to], w);
    // No previous move before the root: the history is keyed by it, so only the
    // piece-square entry learns.
    if (ply >= 1 && moved_to[ply - 1] != 0) {
        shared_raise(ordering->history_written_since_clear);
        update_entry<Reward>(history_table<S>(*ordering)[moved_piece[ply - 1]][moved_to[ply - 1]][piece][to],
                             w);
    }
}

void init_mvv_lva() {
    std::memset(mvv_lva, 0, sizeof mvv_lva);
    for (int a = 0; a < 6; ++a) {
        for (int v = 0; v < 6; ++v) {
            const int score = v == KING_KIND ? VICTIM_BASE[v] : VICTIM_BASE[v] - ATTACKER_PENALTY[a];
            mvv_lva[ENGINE_KINDS[a] * 32 + OPPONENT_KINDS[v]] = score;
            mvv_lva[OPPONENT_KINDS[a] * 32 + ENGINE_KINDS[v]] = score;
        }
    }
}

void init_history_weight() {
    for (int d = 0; d < 64; ++d) history_weight[d] = d * d < HISTORY_WEIGHT_CAP ? d * d : HISTORY_WEIGHT_CAP;
}

OrderingTables* take_ordering_tables() {
    void* const storage = take_pages(sizeof(OrderingTables));
    if (storage == nullptr) return nullptr;
    // Default-initialised: the arrays keep the kernel's zero pages untouched.
    auto* const tables = new (storage) OrderingTables;
    tables->history_written_since_clear = false;
    tables->history_resident = false;
    return tables;
}

void OrderingTables::clear() {
    if (history_written_since_clear) {
        warmer.stop();
        zero_static_table(engine_history, sizeof engine_history);
        zero_static_table(opponent_history, sizeof opponent_history);
        history_written_since_clear = false;
        history_resident = false;
    }
    std::memset(engine_piece_square_order, 0, sizeof engine_piece_square_order);
    std::memset(opponent_piece_square_order, 0, sizeof opponent_piece_square_order);
}

void OrderingTables::touch() {
    if (history_resident) return;
    // The two histories lie end to end: one range.
    static_assert(offsetof(OrderingTables, opponent_history) == sizeof engine_history);
    warmer.start(engine_history, sizeof engine_history + sizeof opponent_history);
    history_resident = true;
}

void MoveGen::reward_quiet_move(Side side, int piece, int to) {
    if (side == Side::Engine)
        update_quiet_move<Side::Engine, true>(piece, to);
    else
        update_quiet_move<Side::Opponent, true>(piece, to);
}

void MoveGen::penalise_quiet_move(Side side, int piece, int to) {
    if (side == Side::Engine)
        update_quiet_move<Side::Engine, false>(piece, to);
    else
        update_quiet_move<Side::Opponent, false>(piece, to);
}

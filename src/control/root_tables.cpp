// The endgame tables at the root: the node searches' probe settings for a search, and the ranking
// of the root moves by the distance-to-zero tables.
#include <algorithm>

#include "control/control.h"
#include "position/board.h"
#include "search/search_thread.h"
#include "search/tablebase.h"

namespace {

constexpr int TB_ROOT_MOVES = 256;

// Mailbox square of a real square (a1 = 0) on a board whose bottom is the engine's colour.
int mailbox_square(int real, int engine_colour) {
    const int white_view = FIRST_SQUARE + real % 8 + 10 * (real / 8);
    return engine_colour == 0 ? white_view : 119 - white_view;
}

// Result classes, best last. With the fifty-move rule counting, a cursed win and a blessed loss are
// draws, still told apart (the other side may yet go wrong); without it they are a win and a loss.
enum Rank { RANK_LOSS, RANK_BLESSED_LOSS, RANK_DRAW, RANK_CURSED_WIN, RANK_WIN, RANK_UNKNOWN = -1 };

Rank rank_of(TbWdl wdl, bool fifty_move_rule) {
    switch (wdl) {
        case TbWdl::Win:
            return RANK_WIN;
        case TbWdl::CursedWin:
            return fifty_move_rule ? RANK_CURSED_WIN : RANK_WIN;
        case TbWdl::Draw:
            return RANK_DRAW;
        case TbWdl::BlessedLoss:
            return fifty_move_rule ? RANK_BLESSED_LOSS : RANK_LOSS;
        case TbWdl::Loss:
            return RANK_LOSS;
        default:
            return RANK_UNKNOWN;
    }
}

}  // namespace

void Searcher::rank_root_moves_by_tables(int material) {
    tb_cardinality = 0;
    tb_hits = 0;
    root_in_tables = false;
    root_table_score = 0;
    const int largest = tablebase_largest();
    if (largest == 0) return;

    // No castling right may be left anywhere: the tables know none.
    const int limit = std::min(largest, tablebase.probe_limit);
    if (limit == 0 || real_game.castling != 0) return;
    const TbPosition root = tb_position(board, engine_colour, Side::Engine, real_game.en_passant_square);
    tb_cardinality = limit;
    tb_probe_depth = tablebase.probe_depth;
    tb_fifty_move_rule = tablebase.fifty_move_rule;
    tb_root_pieces = root.pieces;
    node_material[1] = material;
    if (root.pieces > limit) return;

    TbRootResult results[TB_ROOT_MOVES];
    const int count = tb_probe_root(root, real_game.halfmove_clock, results, TB_ROOT_MOVES);
    if (count < 0) return;
    tb_hits += count;

    // Each root move's result; the search promotes to a queen only, so only those promotions count.
    Rank rank[2 * PLY_BLOCK];
    int dtz[2 * PLY_BLOCK];
    Rank best = RANK_UNKNOWN;
    for (int s = ROOT_FIRST_SLOT; s <= engine_list_end; ++s) {
        rank[s] = RANK_UNKNOWN;
        dtz[s] = 0;
        for (int i = 0; i < count; ++i) {
            const TbRootResult& r = results[i];
            if (r.promotion != 0 && r.promotion != 'q') continue;
            if (mailbox_square(r.from, engine_colour) != move_from[s] ||
                mailbox_square(r.to, engine_colour) != move_to[s])
                continue;
            rank[s] = rank_of(r.wdl, tablebase.fifty_move_rule);
            dtz[s] = r.dtz;
            break;
        }
        best = std::max(best, rank[s]);
    }
    if (best == RANK_UNKNOWN) return;

    // Within the best rank: a win goes the shortest way to its next capture or pawn move (so every
    // pair of moves brings that move nearer, no position comes twice, and the fifty-move counter
    // never runs out first); a loss resists longest; every draw is as good as another.
    int wanted_dtz = -1;
    for (int s = ROOT_FIRST_SLOT; s <= engine_list_end; ++s) {
        if (rank[s] != best) continue;
        if (best == RANK_WIN || best == RANK_CURSED_WIN)
            wanted_dtz = wanted_dtz < 0 ? dtz[s] : std::min(wanted_dtz, dtz[s]);
        else if (best != RANK_DRAW)
            wanted_dtz = std::max(wanted_dtz, dtz[s]);
    }
    int last = ROOT_FIRST_SLOT - 1;
    for (int s = ROOT_FIRST_SLOT; s <= engine_list_end; ++s) {
        if (rank[s] != best || (wanted_dtz >= 0 && dtz[s] != wanted_dtz)) continue;
        ++last;
        move_from[last] = move_from[s];
        move_to[last] = move_to[s];
        move_score[last] = move_score[s];
        root_move_material[last] = root_move_material[s];
    }
    engine_list_end = last;
    root_in_tables = true;
    root_table_score = best >= RANK_WIN ? TB_WIN - 1 : best <= RANK_LOSS ? 1 - TB_WIN : 0;
}

int Searcher::shown_score(int score) const {
    if (!root_in_tables || score >= MATE_BOUND || score <= -MATE_BOUND) return score;
    return root_table_score;
}

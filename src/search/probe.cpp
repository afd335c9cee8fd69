// The node searches' probe of the win/draw/loss tables: which nodes may ask, and what the answer
// scores in the engine's terms.
#include "position/board.h"
#include "search/search_thread.h"
#include "search/sides.h"
#include "search/tablebase.h"

using namespace search_side;

template <Side S>
int SearchThread::probe_tables(int p, int material) {
    // Kept first, so that the children of every node can tell whether their move captured.
    node_material[p] = material;

    // Deep enough, not in check (a mate stays a mate: the search finds it), and not a position the
    // parent handed down unchanged (a null move, or the same node searched shallower).
    if (iteration_depth - p < tb_probe_depth || in_check[p] || null_move_active[p - 1]) return NO_TABLE_SCORE;

    // The tables' values hold for a fifty-move counter at zero: the move into the node was a pawn
    // move, or a capture (the balance changed; a promotion is a pawn move anyway).
    const int mover = moved_piece[p - 1];
    if (mover != ENGINE_PAWN && mover != OPPONENT_PAWN && material == node_material[p - 1])
        return NO_TABLE_SCORE;

    // A capture a ply at most: a node too near a large root cannot be small enough.
    if (tb_root_pieces - (p - 1) > tb_cardinality) return NO_TABLE_SCORE;

    // After the opponent's pawn move beside an engine pawn an en-passant capture may be legal, which
    // the position given to the tables would not know of. The mirror case cannot arise: the engine
    // never steps twice beside an opponent pawn.
    if constexpr (S == Side::Engine) {
        const int to = moved_to[p - 1];
        if (mover == OPPONENT_PAWN && (board[to - 1] == ENGINE_PAWN || board[to + 1] == ENGINE_PAWN))
            return NO_TABLE_SCORE;
    }

    // The parent's move left its king attacked: no position of the tables.
    if (their_king_attacked<S>()) return NO_TABLE_SCORE;

    const TbPosition position = tb_position(board, engine_colour, S);
    if (position.pieces > tb_cardinality) return NO_TABLE_SCORE;
    const TbWdl wdl = tb_probe_wdl(position);
    if (wdl == TbWdl::Failed) return NO_TABLE_SCORE;
    ++tb_hits;

    // The result for S, nearer wins first.
    const int win = TB_WIN - p;
    int for_s = 0;
    switch (wdl) {
        case TbWdl::Win:
            for_s = win;
            break;
        case TbWdl::CursedWin:
            for_s = tb_fifty_move_rule ? TB_CURSED_WIN : win;
            break;
        case TbWdl::BlessedLoss:
            for_s = tb_fifty_move_rule ? -TB_CURSED_WIN : -win;
            break;
        case TbWdl::Loss:
            for_s = -win;
            break;
        default:
            break;
    }
    return Up<S> * for_s;
}

template int SearchThread::probe_tables<Side::Engine>(int p, int material);
template int SearchThread::probe_tables<Side::Opponent>(int p, int material);

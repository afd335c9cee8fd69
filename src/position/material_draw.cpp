// The material-only draw test of the board: which side, if either, cannot win with the pieces left.
#include "position/position.h"
#include "position/types.h"

namespace {

// Piece counts of one side, and the class of its pieces other than king and pawns.
enum class Force { Bare, Minor, Strong };
struct Material {
    int pawns, knights, bishops, rooks, queens;
};

Force force_of(const Material& m) {
    if (m.knights + m.bishops + m.rooks + m.queens == 0) return Force::Bare;
    if (m.rooks == 0 && m.queens == 0 &&
        ((m.bishops == 1 && m.knights == 0) || (m.bishops == 0 && m.knights >= 1)))
        return Force::Minor;
    return Force::Strong;
}

}  // namespace

// Material-only draw test of the current board, read with ply and iteration_depth: 0 nothing
// concluded (always within the last four plies before quiescence), 1 draw, 2 the engine cannot
// win, 3 the opponent cannot win. Deliberately asymmetric between the sides.
MaterialDraw Position::material_draw_class() const {
    // Not worth a board scan this close to the horizon.
    if (ply >= iteration_depth - 4) return MaterialDraw::Unclear;

    // Count, by code (empty and border cells land in count[0]).
    int count[32] = {};
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) ++count[board[sq] & 31];
    const Material e{count[ENGINE_PAWN], count[ENGINE_KNIGHT], count[ENGINE_BISHOP], count[ENGINE_ROOK],
                     count[ENGINE_QUEEN]};
    const Material o{count[OPPONENT_PAWN], count[OPPONENT_KNIGHT], count[OPPONENT_BISHOP],
                     count[OPPONENT_ROOK], count[OPPONENT_QUEEN]};

    // Classify each side's force.
    const Force ef = force_of(e);
    const Force of = force_of(o);
    const bool ep = e.pawns > 0;
    const bool op = o.pawns > 0;

    // Decide from the two forces and the pawns.
    if (ef == Force::Bare && of == Force::Bare)
        return (!ep && !op) ? MaterialDraw::Draw : MaterialDraw::Unclear;
    if (ef == Force::Bare && of == Force::Minor) {
        if (op) return MaterialDraw::Unclear;
        return ep ? MaterialDraw::OpponentCannotWin : MaterialDraw::Draw;
    }
    if (ef == Force::Minor && of == Force::Bare) {
        if (ep) return MaterialDraw::Unclear;
        return op ? MaterialDraw::EngineCannotWin : MaterialDraw::Draw;
    }
    if (ef == Force::Minor && of == Force::Minor) {
        const bool same_kind = (e.bishops == 1) == (o.bishops == 1);
        if (same_kind) {
            if (!ep && !op) return MaterialDraw::Draw;
            if (!ep) return MaterialDraw::EngineCannotWin;
            if (!op) return MaterialDraw::OpponentCannotWin;
            return MaterialDraw::Unclear;
        }
        if (!ep) return MaterialDraw::EngineCannotWin;
        if (!op) return MaterialDraw::OpponentCannotWin;
        return MaterialDraw::Unclear;
    }
    if (ef == Force::Minor && of == Force::Strong)
        return ep ? MaterialDraw::Unclear : MaterialDraw::EngineCannotWin;
    if (ef == Force::Strong && of == Force::Minor)
        return op ? MaterialDraw::Unclear : MaterialDraw::OpponentCannotWin;
    return MaterialDraw::Unclear;
}

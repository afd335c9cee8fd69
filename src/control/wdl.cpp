#include "control/wdl.h"

#include <algorithm>
#include <cmath>

#include "position/board.h"
#include "search/search_thread.h"

namespace {

// Fitted by tools/wdl-fit.py on 39,062 positions of the engine's games against other engines:
//   win = 1 / (1 + exp((a - s) / b)),  loss = 1 / (1 + exp((a + s) / b)),
//   a = A0 + A1 * m / 78,  b = B0 + B1 * m / 78.
constexpr double A0 = 284.2, A1 = -245.4, B0 = 182.0, B1 = -51.4;
constexpr double MATERIAL_SCALE = 78.0;
constexpr int MATERIAL_MAX = 78;  // the fit saw no more; promotions beyond read as the start
constexpr double EXPONENT_LIMIT = 50.0;

double logistic(double x) { return 1.0 / (1.0 + std::exp(std::clamp(x, -EXPONENT_LIMIT, EXPONENT_LIMIT))); }

}  // namespace

WdlPermille wdl_from_model(int score, int material) {
    const double m = std::clamp(material, 0, MATERIAL_MAX) / MATERIAL_SCALE;
    const double a = A0 + A1 * m;
    const double b = std::max(B0 + B1 * m, 1.0);
    WdlPermille r;
    r.win = static_cast<int>(std::lround(1000.0 * logistic((a - score) / b)));
    r.loss = static_cast<int>(std::lround(1000.0 * logistic((a + score) / b)));
    // A small a with a large score cannot make the two exceed the whole; rounding might by one.
    if (r.win + r.loss > 1000) {
        if (r.win >= r.loss)
            r.win = 1000 - r.loss;
        else
            r.loss = 1000 - r.win;
    }
    r.draw = 1000 - r.win - r.loss;
    return r;
}

WdlPermille wdl_of_shown_score(int shown, bool root_in_tables, int material) {
    if (shown >= TB_WIN_BOUND) return {1000, 0, 0};
    if (shown <= -TB_WIN_BOUND) return {0, 0, 1000};
    if (root_in_tables) return {0, 1000, 0};
    return wdl_from_model(shown, material);
}

int board_material(const Position& position) {
    int total = 0;
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) {
        switch (position.board[sq]) {
            case ENGINE_PAWN:
            case OPPONENT_PAWN:
                total += 1;
                break;
            case ENGINE_KNIGHT:
            case OPPONENT_KNIGHT:
            case ENGINE_BISHOP:
            case OPPONENT_BISHOP:
                total += 3;
                break;
            case ENGINE_ROOK:
            case OPPONENT_ROOK:
                total += 5;
                break;
            case ENGINE_QUEEN:
            case OPPONENT_QUEEN:
                total += 9;
                break;
            default:
                break;
        }
    }
    return total;
}

#include "position/values.h"

#include "position/types.h"

// New-game values: search values 100/400/400/600/1200 and exchange values 100/300/300/500/900 for
// pawn, knight, bishop, rook and queen; kings 20000 (engine) and 10000 (opponent) in both.
void Position::reset_piece_values() {
    struct Values {
        int pawn, knight, bishop, rook, queen;
    };
    constexpr Values search{100, 400, 400, 600, 1200};
    constexpr Values exchange{100, 300, 300, 500, 900};
    auto fill = [](int* table, const Values& v) {
        table[ENGINE_PAWN] = table[OPPONENT_PAWN] = v.pawn;
        table[ENGINE_KNIGHT] = table[OPPONENT_KNIGHT] = v.knight;
        table[ENGINE_BISHOP] = table[OPPONENT_BISHOP] = v.bishop;
        table[ENGINE_ROOK] = table[OPPONENT_ROOK] = v.rook;
        table[ENGINE_QUEEN] = table[OPPONENT_QUEEN] = v.queen;
        table[ENGINE_KING] = 20000;
        table[OPPONENT_KING] = 10000;
    };
    fill(piece_value, search);
    fill(exchange_value, exchange);
}

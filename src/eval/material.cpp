#include <cassert>
#include <initializer_list>

#include "eval/eval.h"
#include "position/board.h"
#include "position/types.h"

namespace {

// Search values: {pawn, knight, bishop, rook, queen}, for the endgame (phase above 7) and before.
constexpr int ENDGAME_PHASE = 7;
constexpr int ENDGAME_VALUES[5] = {129, 412, 430, 714, 1375};
constexpr int MIDDLEGAME_VALUES[5] = {110, 460, 480, 677, 1263};
constexpr int ENGINE_CODES[5] = {ENGINE_PAWN, ENGINE_KNIGHT, ENGINE_BISHOP, ENGINE_ROOK, ENGINE_QUEEN};
constexpr int OPPONENT_CODES[5] = {OPPONENT_PAWN, OPPONENT_KNIGHT, OPPONENT_BISHOP, OPPONENT_ROOK,
                                   OPPONENT_QUEEN};
constexpr int ENGINE_KING_VALUE = 20000;
constexpr int OPPONENT_KING_VALUE = 10000;

}  // namespace

// Sets piece_value for the coming search from the game_phase of the last full evaluation, then
// raises (when the engine is ahead) or lowers the opponent's rook, knight, bishop, queen and king
// values by about v x ((e + 1) / (o + 1) + 7) / 8 so that even trades gain when ahead. Reads the
// board; returns the engine's material minus the opponent's, kings excluded, before the scaling.
int Evaluator::set_search_piece_values() {
    piece_value[ENGINE_KING] = ENGINE_KING_VALUE;
    piece_value[OPPONENT_KING] = OPPONENT_KING_VALUE;
    const int* values = game_phase > ENDGAME_PHASE ? ENDGAME_VALUES : MIDDLEGAME_VALUES;
    for (int i = 0; i < 5; ++i) piece_value[ENGINE_CODES[i]] = piece_value[OPPONENT_CODES[i]] = values[i];

    int engine_total = 0;  // kings included
    int opponent_total = 0;
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) {
        if (is_engine_piece(board[sq]))
            engine_total += piece_value[board[sq]];
        else if (is_opponent_piece(board[sq]))
            opponent_total += piece_value[board[sq]];
    }
    // Material plus one: the kings count 20000 and 10000, less 19999 and 9999.
    const int engine_plus_one = engine_total - (ENGINE_KING_VALUE - 1);
    const int opponent_plus_one = opponent_total - (OPPONENT_KING_VALUE - 1);
    assert(opponent_plus_one >= 1);  // the opponent's king is always on the board

    for (int code : {OPPONENT_ROOK, OPPONENT_KNIGHT, OPPONENT_BISHOP, OPPONENT_QUEEN, OPPONENT_KING}) {
        const int v = piece_value[code];
        const int t1 = v * engine_plus_one / opponent_plus_one + v;
        const int t2 = t1 / 2 + v;
        const int t3 = t2 / 2 + v;
        piece_value[code] = t3 / 2;
    }
    return engine_plus_one - opponent_plus_one;
}

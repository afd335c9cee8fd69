// Castle legality for the engine, judged with the opponent's capture generator.
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "position/position.h"
#include "position/types.h"

namespace {

// Cells each engine castle needs, and the squares that must not be attacked (king square first).
struct CastleRule {
    int king_sq;
    int rook_sq;
    int empty[3];
    int empty_count;
    int passed[2];  // squares after the king's own that must not be attacked
};
constexpr CastleRule CASTLE_RULES[4] = {
    {25, 28, {26, 27, 0}, 2, {26, 27}},   // 129
    {25, 21, {24, 23, 22}, 3, {24, 23}},  // 130
    {24, 21, {23, 22, 0}, 2, {23, 22}},   // 131
    {24, 28, {25, 26, 27}, 3, {25, 26}},  // 132
};
}  // namespace

// Runs the opponent's capture generator one ply up, so the caller's move list stays intact, and
// reports whether it could take the engine king.
bool MoveGen::opponent_could_take_king() {
    ++ply;
    generate_opponent_captures();
    --ply;
    return opponent_captures_king != 0;
}

int MoveGen::engine_castle_legal(int code) {
    if (code < CASTLE_WHITE_KING_SIDE || code > CASTLE_BLACK_QUEEN_SIDE) return 0;
    const CastleRule& rule = CASTLE_RULES[code - CASTLE_WHITE_KING_SIDE];

    // King and rook at home, the squares between empty (castle_rights is the caller's test).
    if (board[rule.king_sq] != ENGINE_KING || board[rule.rook_sq] != ENGINE_ROOK) return 0;
    for (int i = 0; i < rule.empty_count; ++i)
        if (board[rule.empty[i]] != EMPTY) return 0;

    // Not out of check.
    if (opponent_could_take_king()) return 0;

    // Not through or into check: a second king on each square it crosses makes the capture
    // generator find attacks on empty squares.
    const int home = engine_king_sq;
    for (int sq : rule.passed) {
        engine_king_sq = sq;
        board[sq] = ENGINE_KING;
        const bool attacked = opponent_could_take_king();
        engine_king_sq = home;
        board[sq] = EMPTY;
        if (attacked) return 0;
    }
    return 1;
}

// The Zobrist keys: their fixed-seed fill and the position's keys from its board.
#include "position/keys.h"

uint64_t zobrist[23][128];

namespace {

// Seed of the key generator. Book and learn files name positions by key, so these words, the lags
// and the filling order below must never change.
constexpr uint32_t RNG_SEED[55] = {
    1410651636u, 3012776752u, 3497475623u, 2892145026u, 1571949714u,  //
    3253082284u, 3489895018u, 387949491u,  2597396737u, 1981903553u,  //
    3160251843u, 129444464u,  1851443344u, 4156445905u, 224604922u,   //
    1455067070u, 3953493484u, 1460937157u, 2528362617u, 317430674u,   //
    3229354360u, 117491133u,  832845075u,  1961600170u, 1321557429u,  //
    747750121u,  545747446u,  810476036u,  503334515u,  4088144633u,  //
    2824216555u, 3738252341u, 3493754131u, 3672533954u, 29494241u,    //
    1180928407u, 4213624418u, 33062851u,   3221315737u, 1145213552u,  //
    2957984897u, 4078668503u, 2262661702u, 65478801u,   2527208841u,  //
    1960622036u, 315685891u,  1196037864u, 804614524u,  1421733266u,  //
    2017105031u, 3882325900u, 810735053u,  384606609u,  2393861397u,
};

// The generator's state while fill_zobrist runs (start-up only).
uint32_t rng_state[55];
int rng_j;
int rng_k;

// Seeds the lagged additive generator.
void seed_rng() {
    for (int i = 0; i < 55; ++i) rng_state[i] = RNG_SEED[i];
    rng_j = 23;
    rng_k = 54;
}

// One 32-bit draw: state[k] += state[j] (mod 2^32) is the result; both lags step down cyclically.
uint32_t next_draw() {
    rng_state[rng_k] += rng_state[rng_j];
    const uint32_t result = rng_state[rng_k];
    if (--rng_j < 0) rng_j = 54;
    if (--rng_k < 0) rng_k = 54;
    return result;
}

// The first draw gives the low half, the second the high half.
uint64_t next_key() {
    const uint64_t low = next_draw();
    const uint64_t high = next_draw();
    return low | (high << 32);
}

constexpr int KEYED_CODES[12] = {ENGINE_ROOK,     ENGINE_KNIGHT,   ENGINE_BISHOP,  ENGINE_QUEEN,
                                 ENGINE_KING,     ENGINE_PAWN,     OPPONENT_PAWN,  OPPONENT_ROOK,
                                 OPPONENT_KNIGHT, OPPONENT_BISHOP, OPPONENT_QUEEN, OPPONENT_KING};

}  // namespace

// Fills zobrist for codes 9..14 and 17..22 over squares 21..98 from the fixed-seed generator,
// in that order. Every other entry stays 0. Reseeds first, so every call gives the same keys.
void fill_zobrist() {
    seed_rng();
    for (int code : KEYED_CODES)
        for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) zobrist[code][sq] = next_key();
}

// Sets hash_key (all pieces) and pawn_key (pawns only) from the board.
void Position::compute_keys() {
    uint64_t key = 0;
    uint64_t pawns = 0;
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) {
        const int code = board[sq];
        if ((code & (ENGINE_BIT | OPPONENT_BIT)) == 0) continue;
        key ^= zobrist[code][sq];
        if (code == ENGINE_PAWN || code == OPPONENT_PAWN) pawns ^= zobrist[code][sq];
    }
    hash_key = key;
    pawn_key = pawns;
}

// The evaluation entry point: the blend of the middlegame and endgame scores by game phase,
// cached by position key.
#include "eval/eval.h"
#include "position/types.h"

namespace {

constexpr int PHASE_WITH_QUEENS = 6;
constexpr int PHASE_WITHOUT_QUEENS = 10;
constexpr int PHASE_STEPS = 10;

}  // namespace

// Blended static score. A cache hit returns the stored score and leaves game_phase and the piece
// counts from the last full evaluation; otherwise game_phase is recomputed (not clamped: it goes
// negative with more than 12 minor and major pieces) and the entry is overwritten.
int Evaluator::evaluate(uint64_t key, uint64_t pawn_key) {
    const uint32_t check = static_cast<uint32_t>(key >> 48);
    uint32_t* entry = &eval_cache[key & (EVAL_CACHE_ENTRIES - 1)];
    if (key != 0 && (*entry >> 16) == check) return static_cast<int16_t>(*entry & 0xFFFF);

    int mg, eg;
    evaluate_position(pawn_key, mg, eg);
    const int base =
        engine_queen_count != 0 || opponent_queen_count != 0 ? PHASE_WITH_QUEENS : PHASE_WITHOUT_QUEENS;
    game_phase = base - (engine_piece_count + opponent_piece_count) / 2;
    const int score = ((PHASE_STEPS - game_phase) * mg + game_phase * eg) / PHASE_STEPS;

    if (key != 0) *entry = (check << 16) | (static_cast<uint32_t>(score) & 0xFFFF);
    return score;
}

// Piece values, game phase and the cached static evaluation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "eval/tables.h"
#include "movegen/movegen.h"
#include "position/types.h"

// Sizes of the caches of blended scores (by hash_key) and of pawn-structure scores (by pawn_key).
constexpr int EVAL_CACHE_ENTRIES = 1 << 22;
constexpr int PAWN_CACHE_ENTRIES = 1 << 21;

// File bonuses of a rook or a queen: open, half-open, seventh rank.
struct FileWeights {
    int open_mg, open_eg, half_mg, half_eg, seventh_mg, seventh_eg;
};

// What a piece of S learns from its move targets: how many are safe from enemy pawns, and whether
// any touches the enemy king. Each target adds its weight from target_weight, so the sum holds
// both: the safe count below NEAR_KING, and NEAR_KING or more once a target touches the king.
constexpr int NEAR_KING = 32;  // a power of two above the largest target count (27, a queen)
struct Targets {
    int sum = 0;
    int safe() const { return sum & (NEAR_KING - 1); }
    bool near_king() const { return sum >= NEAR_KING; }
};

// A fixed set of board steps, carried in the type so that every walk along it is unrolled with
// constant offsets.
template <int... Steps>
struct StepList {};

// Per-file tallies of one side's pawns while a file is scanned.
struct FileTally {
    int pawns = 0;
    int isolated = 0;
    int backward = 0;
};

// Fills king_adjacent and king_tropism.
void init_square_tables();

struct Evaluator : MoveGen {
    int game_phase = 0;
    int engine_piece_count = 0;
    int engine_queen_count = 0;
    int opponent_piece_count = 0;
    int opponent_queen_count = 0;

    // Working state left by the latest evaluate_position: pieces bearing on the enemy king's zone
    // (count and summed attack weight) and bishops evaluated, per side.
    int engine_attackers = 0;
    double engine_attack_weight = 0;
    int opponent_attackers = 0;
    double opponent_attack_weight = 0;
    int engine_bishops = 0;
    int opponent_bishops = 0;
    // Middlegame and endgame sums of the latest evaluate_position in twentieths, before the pawn
    // structure is added and before the division into score points.
    int eval_mg = 0;
    int eval_eg = 0;

    // Per evaluation and side, the weight of each square as a target of that side's pieces:
    // SAFE_TARGET (1) when no enemy pawn attacks it, plus NEAR_KING when it is one king step from
    // the enemy king. Border cells are never targets.
    uint8_t target_weight[2][SQUARE_SPAN] = {};

    // Caches of blended scores (by hash_key) and of pawn-structure scores (by pawn_key), one pair
    // per thread. Each entry holds bits 48..63 of the key in its high half and the signed 16-bit
    // score in its low half.
    alignas(LARGE_PAGE_BYTES) uint32_t eval_cache[EVAL_CACHE_ENTRIES] = {};
    alignas(LARGE_PAGE_BYTES) uint32_t pawn_cache[PAWN_CACHE_ENTRIES] = {};

    // Chooses the search's piece values from game_phase and scales the opponent's rook, knight,
    // bishop, queen and king by the material ratio; returns the root material balance (engine minus
    // opponent, kings excluded, unscaled values).
    int set_search_piece_values();
    // Static score without material, engine's view: blend of the middlegame and endgame scores by
    // game_phase. A non-zero hash_key uses eval_cache (a hit leaves game_phase and the piece counts
    // untouched); a non-zero pawn_key uses pawn_cache. Sets game_phase and the counts otherwise.
    int evaluate(uint64_t key, uint64_t pawn_key);

    // The uncached evaluation of the board: middlegame and endgame scores in score points (engine's
    // view, material excluded). Sets the piece counts and the working state above, clears both
    // king-capture flags; leaves board, lists, move stack and expanded marks as they were.
    void evaluate_position(uint64_t pawn_key, int& mg_result, int& eg_result);
    // Pawn-structure score in twentieths of a point, engine's view; pawn_key 0 bypasses pawn_cache.
    int evaluate_pawns(uint64_t pawn_key);
    // 1 if the pawn on sq has no pawn of its side on a neighbouring file (ranks 2 to 7).
    int engine_pawn_isolated(int sq);
    int opponent_pawn_isolated(int sq);
    // 1 if the pawn on sq (known not passed) is a candidate passed pawn: free file ahead, no more
    // sentries than supporters and no more attackers than defenders.
    int engine_pawn_candidate(int sq);
    int opponent_pawn_candidate(int sq);

    // ---- Inside the evaluation --------------------------------------------------------------
    template <Side S>
    int& attackers_of();
    template <Side S>
    double& attack_weight_of();
    template <Side S>
    int& piece_count_of();
    template <Side S>
    int& queen_count_of();
    template <Side S>
    int& bishops_of();
    template <Side S>
    int king_sq_of();
    template <Side S>
    int* pieces_of();
    template <Side S>
    int* pieces_end_of();
    template <Side S>
    inline void add(int mg_term, int eg_term);
    template <Side S>
    void prepare_target_weights();
    template <Side S>
    inline void mark_pawn_attacks(int p);
    template <Side S>
    void mark_listed_pawn_attacks();
    template <Side S>
    inline void note_target(std::ptrdiff_t t, Targets& targets);
    template <Side S, int Step>
    inline void ray_targets(std::ptrdiff_t s, Targets& targets);
    template <Side S, int... Steps>
    inline void slide_targets(std::ptrdiff_t s, StepList<Steps...>, Targets& targets);
    template <Side S>
    inline void leap_target(std::ptrdiff_t t, Targets& targets);
    template <Side S, int... Steps>
    inline void knight_targets(std::ptrdiff_t s, StepList<Steps...>, Targets& targets);
    template <Side S, int N>
    inline void score_targets(const Targets& targets, double weight, const int (&mobility_mg)[N],
                              const int (&mobility_eg)[N]);
    template <Side S>
    inline void outpost(int s, int factor);
    template <Side S>
    inline void file_terms(int s, const FileWeights& w, int enemy_king);
    template <Side S>
    inline void score_piece(int s);
    template <Side S>
    void piece_pass();
    template <Side S>
    inline int file_shelter(int k, int side);
    template <Side S>
    void king_terms();
    template <Side S>
    inline int blocked_centre_pawns();
    inline bool pawn_on_walk(int pawn, int from, int step);
    template <typename Keep>
    inline int count_on_walk(int pawn, int from, int step, Keep keep);
    template <Side S>
    int pawn_isolated(int sq);
    template <Side S>
    int pawn_candidate(int sq);
    template <Side S>
    int score_pawn(int sq, FileTally& tally);
};

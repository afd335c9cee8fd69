// Piece values, game phase and the cached static evaluation.
#pragma once

#include <cstdint>

#include "position/values.h"

extern int game_phase;
extern int engine_piece_count;
extern int engine_queen_count;
extern int opponent_piece_count;
extern int opponent_queen_count;

// Working state left by the latest evaluate_position: pieces bearing on the enemy king's zone
// (count and summed attack weight) and bishops evaluated, per side.
extern int engine_attackers;
extern double engine_attack_weight;
extern int opponent_attackers;
extern double opponent_attack_weight;
extern int engine_bishops;
extern int opponent_bishops;
// Middlegame and endgame sums of the latest evaluate_position in twentieths, before the pawn
// structure is added and before the division into score points.
extern int eval_mg;
extern int eval_eg;

// Caches of blended scores (by hash_key) and of pawn-structure scores (by pawn_key). Each entry
// holds bits 48..63 of the key in its high half and the signed 16-bit score in its low half.
constexpr int EVAL_CACHE_ENTRIES = 1 << 22;
constexpr int PAWN_CACHE_ENTRIES = 1 << 21;
extern uint32_t eval_cache[EVAL_CACHE_ENTRIES];
extern uint32_t pawn_cache[PAWN_CACHE_ENTRIES];

// Chooses the search's piece values from game_phase and scales the opponent's rook, knight,
// bishop, queen and king by the material ratio; returns the root material balance (engine minus
// opponent, kings excluded, unscaled values).
int set_search_piece_values();
// Static score without material, engine's view: blend of the middlegame and endgame scores by
// game_phase. A non-zero hash_key uses eval_cache (a hit leaves game_phase and the piece counts
// untouched); a non-zero pawn_key uses pawn_cache. Sets game_phase and the counts otherwise.
int evaluate(uint64_t key, uint64_t pawn_key);
// Fills king_adjacent and king_tropism.
void init_square_tables();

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

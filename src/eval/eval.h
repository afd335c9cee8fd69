// Piece values, game phase and the cached static evaluation.
#pragma once

#include <cstdint>

extern int piece_value[32];
extern int exchange_value[32];
extern int game_phase;
extern int engine_piece_count;
extern int engine_queen_count;
extern int opponent_piece_count;
extern int opponent_queen_count;

// New-game piece and exchange values (called by new_game_setup).
void reset_piece_values();
// Chooses the search's piece values; returns the root material balance.
int set_search_piece_values();
// Static score without material, engine's view; key 0 bypasses the caches.
int evaluate(uint64_t key, uint64_t pawn_key);
// Fills king_adjacent and king_tropism.
void init_square_tables();

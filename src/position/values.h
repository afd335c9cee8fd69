// Piece values of the game: what a new game starts from, and what the evaluation and the search
// then adjust and read.
#pragma once

extern int piece_value[32];
extern int exchange_value[32];

// New-game piece and exchange values (called by new_game_setup).
void reset_piece_values();

#include "position/board.h"

int board[BOARD_CELLS];
int engine_pieces[20];
int* engine_pieces_end = engine_pieces;
int opponent_pieces[32];
int* opponent_pieces_end = opponent_pieces;
int engine_king_sq;
int opponent_king_sq;
int castle_rights;
int engine_colour;
int promotion_piece = OPPONENT_QUEEN;
int expanded[BOARD_CELLS];

// Temporary stand-ins until the position core lands.
void new_game_setup() {}
void rebuild_piece_lists() {}
void reorient_board() {}
int square_from_coordinates(int, int) { return 0; }
void update_castle_rights(int, int) {}

// The position: mailbox board, piece lists, king squares, castling rights.
#pragma once

#include <climits>

#include "position/types.h"

extern int board[BOARD_CELLS];

// Squares of each side's pieces, terminated by -1; may hold stale entries between rebuilds.
extern int engine_pieces[20];
extern int* engine_pieces_end;
extern int opponent_pieces[32];
extern int* opponent_pieces_end;
extern int engine_king_sq;
extern int opponent_king_sq;

extern int castle_rights;    // bit 0: king side, bit 1: queen side (engine only)
extern int engine_colour;    // 0 engine plays white, 1 black
extern int promotion_piece;  // code an opponent pawn becomes at game level
// Per-pass "square already expanded" marks: a square is marked in the pass under way when its cell
// holds expansion_pass. Ending a pass moves to the next number, which expires every mark at once
// instead of clearing them; between passes no square is marked.
extern int expanded[BOARD_CELLS];
extern int expansion_pass;  // never 0, so the zero cells of program start are unmarked

inline bool is_expanded(int sq) { return expanded[sq] == expansion_pass; }
inline void mark_expanded(int sq) { expanded[sq] = expansion_pass; }
inline void end_expansion_pass() {
    if (++expansion_pass != INT_MAX) return;
    // Out of numbers: clear the cells once and start again.
    for (int& cell : expanded) cell = 0;
    expansion_pass = 1;
}

// Puts the initial position on the board for the current engine_colour (lists and keys untouched).
void new_game_setup();
// Recomputes both piece lists, their end pointers and the king squares from the board.
void rebuild_piece_lists();
// Turns the board 180 degrees and exchanges the sides of all pieces.
void reorient_board();
// The cells of the playing area (FIRST_SQUARE..LAST_SQUARE) turned as reorient_board turns the
// board, written into `turned`.
void turn_cells(const int (&cells)[BOARD_CELLS], int (&turned)[BOARD_CELLS]);
// Square of a coordinate such as ('e', '4') in the current orientation.
int square_from_coordinates(int file_char, int rank_char);
// Game-level castling-rights rule for an engine move (from, to) about to be played.
void update_castle_rights(int from, int to);

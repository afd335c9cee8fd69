// Test fixtures that put a chosen position on the board.
#pragma once

// Puts a position from the placement field of a FEN ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR")
// on the board with the engine playing `colour` (0 white, 1 black): the engine's pieces are those
// of that colour, squares mapped through square_from_coordinates for that orientation. Sets
// engine_colour, rebuilds the piece lists and the keys; no castling rights (set_castle_rights after, if needed).
void set_position(const char* placement, int colour);

// For hand-placed fixtures in internal squares: clear_position(colour) empties the playing area
// (border cells 128, cells 129 and 131 = 0, sets engine_colour), put_piece(sq, code) places,
// finish_position() rebuilds the lists and keys.
void clear_position(int colour);
void put_piece(int sq, int code);
void finish_position();

struct Position;
// The same on a record of the position's floor alone, for tests of its routines that need no game:
// a 3 KB record instead of the game's. The placement is read here, apart from the game's FEN reader
// (a test of one that used the other would prove little); no castling rights.
void clear_position(Position& record, int colour);
void put_piece(Position& record, int sq, int code);
void finish_position(Position& record);
void set_position(Position& record, const char* placement, int colour);

// Positions written as FEN, for the tools and the tests.
#pragma once

// Board code of a FEN piece letter (upper case white, lower case black) for the engine playing
// engine_colour; EMPTY for anything that is not a piece letter.
int fen_piece_code(char letter);

// Empties the playing area (border cells intact) for an engine playing `colour` (0 white, 1 black).
void clear_board(int colour);

// Puts a FEN position on the board with the engine playing `colour`: the engine's pieces are that
// colour's, in the engine's orientation. Reads the placement and, when present, the castling field
// (the engine's own rights; the side-to-move field is skipped). Rebuilds the lists and keys.
// Returns false, leaving an empty board, when the placement is malformed.
bool setup_position(const char* fen, int colour);

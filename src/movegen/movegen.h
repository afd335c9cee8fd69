// Pseudo-legal move generators for both sides, writing onto the move stack of the current ply.
//
// Every move is scored as it is written: a capture by mvv_lva, a quiet move by the side's history
// (keyed by the move recorded at ply - 1) plus its piece-square order entry, a pawn push onto the
// last rank by PROMOTION_PUSH_SCORE. Legality is not tested: a move that leaves the mover's king
// attacked is generated, and the other side's next whole-side pass flags the king capture.
#pragma once

// Whole-side passes over the side's piece list at the current ply p. Each opens the block
// (counter = p*128, king-capture flag = 0), expands every list square once (stale entries give
// nothing), then closes it: stop mark in the next free slot, counter = last filled slot
// (p*128 - 1 when empty), flag = 1 if some move lands on the enemy king's square.
// At most 127 moves are kept per block; moves beyond that are dropped (the flag still tells
// whether the enemy king can be taken), so a pass never touches the next ply's block.
// generate_engine_moves: all engine moves, then calls engine_moves_poll.
void generate_engine_moves();
// The input and clock poll run after every generate_engine_moves: the search control's poll_input,
// set where that is defined (control/poll.cpp) as the pointer's constant initial value, so that
// every program polls from its start; a test may point it elsewhere.
extern void (*engine_moves_poll)();
// generate_engine_captures: captures and promotion pushes of the engine's pieces.
void generate_engine_captures();
// generate_opponent_moves: all opponent moves; no poll.
void generate_opponent_moves();
// generate_opponent_captures: captures and promotion pushes of the opponent's pieces.
void generate_opponent_captures();

// 1 if (from, to) is among the moves the engine's (opponent's) piece on `from` generates at the
// current ply: full moves when ply < iteration_depth, capture mode otherwise. 0 when from holds no
// piece of the side or to holds one. Writes the piece's moves into the ply's block, leaves the
// counter at the next free slot, writes no stop mark, and clears the side's king-capture flag.
int check_engine_move(int from, int to);
int check_opponent_move(int from, int to);

// 1 if the engine may castle by code 129..132 now, judged from the board alone (castle_rights is
// the caller's test); 0 otherwise. Uses the opponent's capture generator at ply + 1; the board,
// engine_king_sq and ply are as before on return.
int engine_castle_legal(int code);

// Building blocks, for callers that expand a single piece into a block they opened themselves
// (counter set to the first slot): they read gen_from (and gen_to), write at the side's counter
// and advance it, and set no flag and no stop mark.
// add_*_quiet: the move gen_from -> gen_to with the quiet score.
// add_*_capture: the same with the capture score, only if gen_to holds an enemy piece.
// *_step: quiet onto an empty gen_to, capture onto an enemy piece, nothing otherwise.
void add_engine_quiet();
void add_engine_capture();
void engine_step();
void add_opponent_quiet();
void add_opponent_capture();
void opponent_step();

// Piece routines on the piece at gen_from (a queen runs the rook and then the bishop routine).
// *_moves: every pseudo-legal move; *_captures: captures and, for pawns, the promotion push.
void engine_rook_moves();
void engine_knight_moves();
void engine_bishop_moves();
void engine_king_moves();
void engine_pawn_moves();
void engine_rook_captures();
void engine_knight_captures();
void engine_bishop_captures();
void engine_king_captures();
void engine_pawn_captures();
void opponent_rook_moves();
void opponent_knight_moves();
void opponent_bishop_moves();
void opponent_king_moves();
void opponent_pawn_moves();
void opponent_rook_captures();
void opponent_knight_captures();
void opponent_bishop_captures();
void opponent_king_captures();
void opponent_pawn_captures();

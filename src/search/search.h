// The node searches, quiescence searches and exchange tests. Engine-to-move routines take
// (alpha, beta, ...); opponent-to-move routines take the upper bound first. Every score is the
// engine's (positive = good for the engine) whichever side is to move.
#pragma once

// Searches the position on the board with the engine (search_engine_node, maximising) or the
// opponent (search_opponent_node, minimising) to move, as the node one ply below `ply`, to the
// remaining depth iteration_depth - (ply + 1). material is the running piece_value balance.
// Returns the score: fails hard at the bottom (the bound the node ended with) and soft at the top
// (a refutation's own score). Mate scores are 10000 - 7 * ply (the engine takes the king) and
// 7 * ply - 20000. Writes the transposition and ordering tables, killers, PV and the per-ply
// arrays; leaves ply, iteration_depth, board, lists, king squares and keys as it found them
// (unless input ends the game from inside the engine's move generation).
int search_engine_node(int alpha, int beta, int material);
int search_opponent_node(int beta, int alpha, int material);

// 1 when a side of the position on the board (its piece lists) has nothing but its king and
// pawns: stalemate is then a real resource, and think switches the stalemate test of the node
// searches on for it.
int side_without_pieces();

// Captures and promotion pushes only, from the horizon on; entered with ply one below the node it
// searches. Reads but never writes the transposition table; touches no killers or histories.
int quiesce_engine(int alpha, int beta, int material);
int quiesce_opponent(int beta, int alpha, int material);

// Static exchange on sq, the opponent (holding nothing or an engine piece there) or the engine
// (an opponent piece there) capturing first with its cheapest capturer; m is the balance so far
// in exchange_value units, engine's side. The result is bounded to [lower, upper]. Writes capture
// lists into the move-stack blocks above ply; leaves board, lists, king squares and ply unchanged.
int exchange_opponent_first(int upper, int lower, int m, int sq);
int exchange_engine_first(int lower, int upper, int m, int sq);

// Lists every engine capture onto sq into the block of the current ply (stop mark after it,
// engine_list_end on its last slot); sets engine_captures_king when one takes the opponent king.
void gen_engine_captures_to(int sq);

// 1 when `piece` standing on sq could not reach `king` even on an empty board (a quiet move there
// cannot give check), else 0.
int cannot_reach_king(int piece, int sq, int king);

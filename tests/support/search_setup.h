// Shared set-up for the tree-search tests: the tables a search reads, a root prepared the way the
// iterative-deepening driver prepares it, and a full picture of the position for before/after checks.
#pragma once

#include <cstdint>
#include <string>

struct Position;
struct SearchThread;

// Fills keys, attack, evaluation, ordering and search tables once per process. A search thread's
// own record then searches with nothing to stop it: its input poll is the move generator's
// do-nothing default.
void search_tables_fill();
// The same, and puts the game state in a neutral mode: not pondering, no input read, time limits
// that never stop a search. Installs the input poll of engine move generation, as the game start
// does.
void search_tables_init();

// Prepares a search of the position on the record's board as the root would: clears the
// transposition table, the ordering tables, killers, PV, the per-ply arrays, the learned table;
// new-game piece values; evaluates the root once (game_phase); ply = 0 so that the called node is
// ply 1; iteration_depth = depth (ply 1 has depth - 1 plies to go); stalemate_check as given, or,
// with -1, as the driver sets it (game_phase > 7).
void search_root_reset(SearchThread& record, int depth, int stalemate = -1);
// The same on the test program's game (search_tables_init first, the clock started at the root).
void search_root_reset(int depth, int stalemate = -1);

// Engine material minus opponent material by piece_value, kings left out.
int board_material(const Position& record);
int board_material();

// Everything a search must give back: board cells, both lists as sorted multisets (up to their
// end pointers), king squares, keys, ply and iteration_depth.
struct SearchSnapshot {
    int board[144];
    int engine_list[20];
    int engine_count;
    int opponent_list[32];
    int opponent_count;
    int engine_king, opponent_king;
    uint64_t hash, pawns;
    int ply, depth;
};
SearchSnapshot take_snapshot(const Position& record);
SearchSnapshot take_snapshot();
// Empty when equal, else a description of the first difference.
std::string snapshot_difference(const SearchSnapshot& before, const SearchSnapshot& after);

// Square of a coordinate such as "e4" in the record's orientation (the game's without one).
int square_of(const Position& record, const char* coordinate);
int square_of(const char* coordinate);

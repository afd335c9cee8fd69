// Syzygy endgame tables, read through the Fathom library: loading the tables of a path and probing
// them with the position as the engine holds it (the mailbox board, the engine's side at the bottom).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "position/types.h"

// A table file a load would not use, and why ("it is cut short: ...", see search/tablebase_files.h).
struct RefusedTable {
    std::string path;  // the folder as the path gave it, then the file's name
    std::string reason;
};

// What a load found: the number of win/draw/loss tables and the most pieces any of them holds; the
// table files it refused, in the order met; and why none could be handed to the library at all
// (empty when they could).
struct TablebaseLoad {
    int tables = 0;
    int largest = 0;
    std::vector<RefusedTable> refused;
    std::string trouble;
};

// False in a build without the Fathom library: then no table is ever loaded and every probe fails.
bool tablebases_built();

// Drops the tables held so far and loads those of every folder in `paths` (separated by ':'). An
// empty path, or "<empty>", leaves no tables. Each table file is checked before the library may read
// it (syzygy_file_fault) and refused when it fails; of the files of one name the first sound one in
// the path's order is used, and a file met again (its folder twice in the path, or a link to it)
// counts once. The library is handed a folder of links to the files kept, made under the system's
// temporary folder and removed by the next load and at exit. Not while a search runs.
TablebaseLoad tablebase_load(const std::string& paths);
// The most pieces a loaded table holds, 0 without tables.
int tablebase_largest();

// A position in the tables' terms: one bit a square, a1 = bit 0, h8 = bit 63.
struct TbPosition {
    uint64_t white = 0, black = 0;
    uint64_t kings = 0, queens = 0, rooks = 0, bishops = 0, knights = 0, pawns = 0;
    unsigned en_passant = 0;  // square a pawn may capture on (0: none; a1 can never be one)
    bool white_to_move = true;
    int pieces = 0;
};

// The real board of the mailbox `board` (engine_colour 0: the engine plays white), `to_move` to
// move; `en_passant` is the real square index (file + 8 * rank) a pawn may capture on, -1 for none.
TbPosition tb_position(const int (&board)[BOARD_CELLS], int engine_colour, Side to_move, int en_passant = -1);

// Win/draw/loss for the side to move. A cursed win is won on the board but drawn by the fifty-move
// rule; a blessed loss the other way round.
enum class TbWdl { Loss, BlessedLoss, Draw, CursedWin, Win, Failed };
// Probes the win/draw/loss table: only for a position whose last move reset the fifty-move counter
// and with no castling right left (the tables know neither); Failed otherwise or when no table
// holds it.
TbWdl tb_probe_wdl(const TbPosition& position);

// A legal move of the root and what the distance-to-zero tables say of the position after it, from
// the side to move at the root.
struct TbRootResult {
    int from = 0, to = 0;  // real squares, a1 = 0
    int promotion = 0;     // 0 none, else 'q', 'r', 'b' or 'n'
    TbWdl wdl = TbWdl::Failed;
    int dtz = 0;  // plies to the next capture or pawn move, as the table counts them
};
// Every legal move of the root with its result (up to `capacity`), or -1 when the tables do not
// hold the position. halfmove_clock is the game's fifty-move counter. Not thread safe: once per
// search, at the root.
int tb_probe_root(const TbPosition& position, int halfmove_clock, TbRootResult* moves, int capacity);

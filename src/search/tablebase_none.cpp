// The build without the Fathom library: no tables are ever loaded, so every probe fails and the
// search never asks (its probing depends on tablebase_largest() > 0).
#include "search/tablebase.h"

bool tablebases_built() { return false; }

TablebaseLoad tablebase_load(const std::string&) { return {}; }

int tablebase_largest() { return 0; }

TbPosition tb_position(const int (&board)[BOARD_CELLS], int engine_colour, Side to_move, int en_passant) {
    (void)board;
    (void)engine_colour;
    (void)to_move;
    (void)en_passant;
    return {};
}

TbWdl tb_probe_wdl(const TbPosition&) { return TbWdl::Failed; }

int tb_probe_root(const TbPosition&, int, TbRootResult*, int) { return -1; }

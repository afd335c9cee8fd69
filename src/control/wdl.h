// Win, draw and loss rates for a score, as UCI_ShowWDL shows them: from a model fitted on the
// engine's own games (tools/wdl-fit.py), exact where the tables or a mate decide.
#pragma once

#include "position/position.h"

struct WdlPermille {
    int win = 0, draw = 0, loss = 0;  // permille, adding up to 1000
};

// The model's rates for `score` (centipawns, the side's own view) with `material` on the board
// (pawn 1, knight and bishop 3, rook 5, queen 9; 78 at the start).
WdlPermille wdl_from_model(int score, int material);

// The rates of a root score as a front-end shows it (Searcher::shown_score): certain for a mate or
// a table result, the model's otherwise. root_in_tables: the tables ranked the root, so a score short
// of a win or a loss is their draw.
WdlPermille wdl_of_shown_score(int shown, bool root_in_tables, int material);

// The material on the board by the model's values, both sides together.
int board_material(const Position& position);

// The record the unit tests work on: one game record per test program (the main search thread's,
// with the state of every floor and its own shared tables), built on first use. Tests set its
// fields (rec.board, rec.ply ...) and call its routines as the program does on its records.
#pragma once

#include "game/game.h"
#include "support/game_record.h"

inline Game& rec = test_record();

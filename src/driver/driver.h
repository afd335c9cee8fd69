// The front-ends: the console (with the first xboard protocol version), the second xboard
// protocol version and UCI. Each turns input lines into calls on the game (game/) and on thinking
// (control/) and prints the answers.
#pragma once

#include "control/control.h"
#include "control/input.h"
#include "game/game.h"
#include "position/position.h"

// ---- The console and the first protocol version (console.cpp) ----

// Plays games until the move counter runs out (returns 0); "quit" and "exit" end the process
// directly. Called once by the program entry after the keys are filled.
int play_games(Game& game);

// ---- Process start-up (start.cpp) ----

// Prepares the process (keys, signals, unbuffered output) and plays games on standard input and
// output: what a program entry runs once it has dealt with its arguments. Returns play_games().
int run_engine();

// ---- Pre-game interpreter and force mode (console.cpp) ----

// Reads set-up commands until the engine is to move: returns after "go", or after the opponent's
// first legal move has been applied. Sets engine_colour, the board, the time control and the
// pondering switch; may restart the game ("new") or end the process ("quit", "exit").
void pregame_commands(Game& game);

// The console's input hook inside a search: on the engine's own time only "new" and "result"
// matter (the game restarts); while pondering it reads until a legal move or a take-back word and
// judges the move against the prediction (ponder hit or miss).
void console_search_input(Searcher& record);

// ---- Second version of the xboard protocol (xboard2.cpp) ----

// Runs the conversation after "protover N" (N >= 2) until "quit" or the end of input; never
// returns.
[[noreturn]] void run_xboard2(Game& game);

// ---- The Universal Chess Interface (uci.cpp) ----

// Runs the UCI conversation after "uci" was the first line read, until "quit" or the end of
// input; never returns.
[[noreturn]] void run_uci(Game& game);

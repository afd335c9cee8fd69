// The game driver: the game loop and the pre-game commands. The game state, move notation, input
// reader and snapshot history it shares with the search control live on the floors below.
#pragma once

#include "control/control.h"
#include "control/input.h"
#include "control/notation.h"
#include "control/snapshots.h"
#include "position/game.h"

// ---- Game loop (game.cpp) ----

// Plays games until the move counter runs out (returns 0); "quit" and "exit" end the process
// directly. Called once by the program entry after the keys are filled.
int play_games();

// ---- Process start-up (start.cpp) ----

// Prepares the process (keys, signals, unbuffered output) and plays games on standard input and
// output: what a program entry runs once it has dealt with its arguments. Returns play_games().
int run_engine();

// ---- Pre-game interpreter and force mode (commands.cpp) ----

// Reads set-up commands until the engine is to move: returns after "go", or after the opponent's
// first legal move has been applied. Sets engine_colour, the board, the time control and the
// pondering switch; may restart the game ("new") or end the process ("quit", "exit").
void pregame_commands();

// ---- Second version of the xboard protocol (xboard2.cpp) ----

// Runs the conversation after "protover N" (N >= 2) until "quit" or the end of input; never
// returns.
[[noreturn]] void run_xboard2();

// ---- The Universal Chess Interface (uci.cpp) ----

// Runs the UCI conversation after "uci" was the first line read, until "quit" or the end of
// input; never returns.
[[noreturn]] void run_uci();

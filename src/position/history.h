// The game's one history: a placement text per position stored, with the orientation it was
// stored in and the real game's fields then. Repetition counts (the root search, the result rule)
// and take-backs (the console's full moves, the protocols' plies) all read it.
#pragma once

#include "position/game.h"

constexpr int SNAPSHOT_TEXT_SIZE = 80;
constexpr int SNAPSHOT_HISTORY = 500;
// Slots 1..SNAPSHOT_HISTORY hold placements oldest first; slot 0 stays empty and one extra slot
// takes the 501st store before the history shifts down.
extern char position_snapshots[SNAPSHOT_HISTORY + 2][SNAPSHOT_TEXT_SIZE];
// Index of the newest snapshot: the console's new game keeps counting, a protocol's new position
// starts again (start_game_history).
extern int snapshot_count;

// Writes the placement text of board ("%" then distance and letter per piece) into text.
void placement_text(char (&text)[SNAPSHOT_TEXT_SIZE]);
// Appends the current placement to the history with the board's orientation (white's in force
// mode, else the engine's colour) and real_game, dropping the oldest beyond 500.
void store_snapshot();
// Keeps the whole history aside / puts it back as kept: stores made in between (moves tried and
// taken back) leave no trace, even those that made a full history drop its oldest entries.
void keep_snapshots();
void restore_snapshots();
// Number of the (up to 127) snapshots before the newest that hold the current placement, whichever
// orientation each was stored in.
int count_repetitions();
// Puts the placement of `slot` on the board (playing area only; lists and keys untouched), turned
// to the board's orientation now when it was stored in the other one. Returns the real game
// stored with it.
const RealGame& restore_snapshot(int slot);

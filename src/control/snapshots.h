// The game's history as placement texts: repetitions and take-backs.
#pragma once

constexpr int SNAPSHOT_TEXT_SIZE = 80;
constexpr int SNAPSHOT_HISTORY = 500;
// Slots 1..SNAPSHOT_HISTORY hold placements oldest first; slot 0 stays empty and one extra slot
// takes the 501st store before the history shifts down.
extern char position_snapshots[SNAPSHOT_HISTORY + 2][SNAPSHOT_TEXT_SIZE];
extern int snapshot_count;  // index of the newest snapshot; never reset by a new game

// Writes the placement text of board ("%" then distance and letter per piece) into text.
void placement_text(char (&text)[SNAPSHOT_TEXT_SIZE]);
// Appends the current placement to the history, dropping the oldest beyond 500.
void store_snapshot();
// Keeps the whole history aside / puts it back as kept: stores made in between (moves tried and
// taken back) leave no trace, even those that made a full history drop its oldest entries.
void keep_snapshots();
void restore_snapshots();
// Number of the (up to 127) snapshots before the newest that equal the current placement.
int count_repetitions();
// Takes back one full move: restores the snapshot before the newest (turned to the current
// orientation when it was stored in the other one), prints the board, decrements move_number and
// rebuilds the opponent move list; at the start of the history only prints
// "couldn't undo a move - at start of game".
void undo_full_move();

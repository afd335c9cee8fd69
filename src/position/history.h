// The game's one history of positions, as placement texts: repetition counts (the root search, the
// result rule) and take-backs (the console's full moves, the protocols' plies) all read it. The
// game holds it once for the program; the search threads only read it, while nothing writes it.
#pragma once

#include "position/position.h"

constexpr int SNAPSHOT_HISTORY = 500;

// What goes with each placement text of the history. The orientation: force mode sets up with
// white as the engine side whatever colour the engine later plays, a game may turn the board at
// "go", and a protocol turns it to whichever side it searches for; a placement text means a
// position only with it.
struct SnapshotInfo {
    int orientation;
    RealGame real;
};

struct PositionHistory {
    // Slots 1..SNAPSHOT_HISTORY hold placements oldest first; slot 0 stays empty and one extra
    // slot takes the 501st store before the history shifts down.
    char position_snapshots[SNAPSHOT_HISTORY + 2][SNAPSHOT_TEXT_SIZE] = {};
    SnapshotInfo snapshot_info[SNAPSHOT_HISTORY + 2] = {};
    // Index of the newest snapshot: the console's new game keeps counting, a protocol's new
    // position starts again (the game's start_game_history).
    int snapshot_count = 0;
    // The history as keep left it.
    char kept_snapshots[SNAPSHOT_HISTORY + 2][SNAPSHOT_TEXT_SIZE] = {};
    SnapshotInfo kept_info[SNAPSHOT_HISTORY + 2] = {};
    int kept_count = 0;

    // Appends the placement of `position`'s board, stored with `orientation` (the colour whose
    // pieces hold the engine's codes on it) and its real_game, dropping the oldest beyond 500.
    void store(const Position& position, int orientation);
    // Keeps the whole history aside / puts it back as kept: stores made in between (moves tried
    // and taken back) leave no trace, even those that made a full history drop its oldest entries.
    void keep();
    void restore();
    // Number of the (up to 127) snapshots before the newest that hold the placement of `position`
    // (whose board stands in `orientation`), whichever orientation each was stored in.
    int count_repetitions(const Position& position, int orientation) const;
    // True when one of those snapshots holds that placement with the position's real_game side to
    // move: the position has stood on the board before.
    bool repeats_earlier_position(const Position& position, int orientation) const;
    // Makes this the copy of `from` that the repetition counts read: its count and the slots they
    // look at (the newest and the 127 before it); the other slots and the kept history are left as
    // they were.
    void copy_repetition_window(const PositionHistory& from);
    // Puts the placement of `slot` on `position`'s board (playing area only; lists and keys
    // untouched), turned to `orientation` when it was stored in the other one. Returns the real
    // game stored with it.
    const RealGame& restore_snapshot(Position& position, int slot, int orientation) const;
};

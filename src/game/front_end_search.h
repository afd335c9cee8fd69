// A search as a protocol front-end starts it: the limits it read from its interface, the side the
// engine searches for, whether it is on the opponent's time and how strong it plays. The game sets
// itself up for the search and thinks; the front-end only reads and prints.
#pragma once

#include <cstdint>

#include "control/control.h"
#include "control/strength.h"
#include "game/game.h"

struct FrontEndSearch {
    int colour = WHITE;   // the colour the engine searches for
    SearchLimits limits;  // what the search may do and spend
    bool ponder = false;  // on the opponent's time, until the front-end calls ponder_hit_now
    // The dial the search is weakened by, with a seed fresh for every search; null: full strength.
    const StrengthDial* strength = nullptr;
    // No line of an earlier search may pass for this one's: a book or forced move leaves none.
    bool forget_last_line = false;
};

struct FrontEndSearchEnd {
    ThinkOutcome outcome;
    bool still_pondering;  // a ponder search that ended before its hit
};

// Runs the search on the game's position: the engine plays `colour` (the board turned to it where
// it must be), the limits become the game's search_limits (a weakened search's node cap included),
// pondering is on for a ponder search and off again afterwards. Returns what think returned and
// whether the search was still pondering when it ended. The clock and budgets are the front-end's
// to set before (use_move_time).
FrontEndSearchEnd search_for_front_end(Game& game, FrontEndSearch search);

// The move a front-end announces after a search: the search's, or where the last iteration of a
// lost position left no line, the first of the root list (every legal move loses alike). Leaves
// best_from at 0 only when there is no legal move.
void settle_best_move(Game& game);

// Ends the running search at its next poll (from the input hook inside it).
void stop_search(Game& game);

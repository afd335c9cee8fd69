// A search as a protocol front-end starts it (see front_end_search.h).
#include "game/front_end_search.h"

#include <utility>

#include "movegen/movestack.h"
#include "search/search_thread.h"

// Loads one search's colour, limits and ponder flag into the shared Game before think() runs on
// it; the fallback move and the stop flag act on that same Game.
FrontEndSearchEnd search_for_front_end(Game& game, FrontEndSearch search) {
    game.engine_plays(search.colour);
    game.search_limits = std::move(search.limits);
    game.pondering = search.ponder ? 1 : 0;
    if (search.forget_last_line) game.pv_from[1][1] = game.pv_from[1][2] = 0;
    if (search.strength != nullptr)
        game.begin_weakened_search(*search.strength, game.search_limits, fresh_strength_seed());
    const ThinkOutcome outcome = game.think();
    if (search.strength != nullptr) game.end_weakened_search();
    // Read before the reset below, or the returned flag would be false every time.
    const bool still_pondering = game.pondering == 1;
    game.pondering = 0;
    return {outcome, still_pondering};
}

void settle_best_move(Game& game) {
    // A best_from of 0 counts as no move chosen; without legal moves it stays 0.
    if (game.best_from == 0 && game.count_legal_moves(1) > 0) {
        game.best_from = game.move_from[ROOT_FIRST_SLOT];
        game.best_to = game.move_to[ROOT_FIRST_SLOT];
    }
}

void stop_search(Game& game) { game.search_aborted = SearchAborted::Stop; }

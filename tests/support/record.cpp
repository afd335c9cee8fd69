/*
 * Owns the single heap-allocated Game, built on the first test_record() call.
 */
#include "support/game_record.h"

#include <memory>

#include "game/game.h"

Game& test_record() {
    static const auto record = std::make_unique<Game>();
    return *record;
}

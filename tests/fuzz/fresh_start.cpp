#include "fresh_start.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "book/book.h"
#include "control/control.h"
#include "control/input.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "eval/tables.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/learn_table.h"
#include "position/make.h"
#include "position/position.h"
#include "position/values.h"
#include "search/search_thread.h"

namespace {

// The tables every record of the runs shares: a game start clears them before anything reads them.
std::unique_ptr<SharedTables> tables;
std::unique_ptr<Game> record;

}  // namespace

Game& fuzz_record() { return *record; }

void remember_fresh_start() {
    tables = std::make_unique<SharedTables>();
    record = std::make_unique<Game>(*tables);
}

void return_to_fresh_start() {
    // A new record holds what a freshly started program holds.
    record = std::make_unique<Game>(*tables);
    reset_input_reader();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error))
        std::filesystem::remove_all(entry.path(), error);
    if (error) std::abort();
}

// The game every front-end shares: a new game and the engine's move text.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "control/control.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/tt.h"
#include "position/types.h"
#include "search/search_thread.h"

namespace {

constexpr int ALL_RIGHTS = WHITE_KING_SIDE | WHITE_QUEEN_SIDE | BLACK_KING_SIDE | BLACK_QUEEN_SIDE;

}  // namespace

Game::Game() : Control(*this, *this, *this), shared(std::make_unique<SharedTables>()) {
    shared->attach(*this);
    advise_large_tables();
    point_at_own_records();
}

Game::Game(SharedTables& tables) : Control(*this, *this, *this) {
    tables.attach(*this);
    advise_large_tables();
    point_at_own_records();
}

void Game::point_at_own_records() {
    helper_threads = &helpers;
    game_history = &searched_history;
    learn_switch = &learning_on;
    learn_table = learn;
}

// The total includes the main thread, so 4 threads means 3 helpers and 1 means none.
bool Game::set_threads(int threads) { return helpers.resize(threads - 1); }

void Game::prepare_game() {
    move_number = 1;
    book_countdown = 2;
    // Both colours hold the engine's rights: the colour it plays is settled later.
    real_game.castling = ALL_RIGHTS;
    load_learn_table(engine_colour);
    tt->clear();
    ordering->clear();
    fill_constant_tables();
    new_game_setup();
    build_attack_tables();
    compile_book(*this);
    // The book's source lines castle too.
    real_game.castling = ALL_RIGHTS;
}

void Game::start_new_game(int colour) {
    // Stored first so that the setup inside prepare_game already runs with the new colour.
    engine_colour = colour;
    prepare_game();
    set_initial_position(colour);
}

void Game::make_tables_resident() {
    tt->touch();
    ordering->touch();
}

void Game::set_initial_position(int colour) {
    // A protocol's game has no console force mode, whose board stands in white's orientation.
    force_mode = 0;
    engine_colour = colour;
    new_game_setup();
    real_game = RealGame{};
    real_game.castling = ALL_RIGHTS;
    move_number = 1;
    rebuild_piece_lists();
    compute_keys();
    start_game_history();
}

bool Game::resize_table(uint64_t mebibytes) {
    const uint64_t buckets = tt_buckets_for_mebibytes(mebibytes);
    // An unchanged bucket count leaves the table and its entries as they are.
    if (buckets == tt->bucket_count) return true;
    if (!tt->allocate(buckets)) return false;
    tt->touch();
    return true;
}

uint64_t Game::fixed_tables_mib() const {
    constexpr uint64_t MIB = uint64_t{1} << 20;
    const uint64_t helper_bytes = static_cast<uint64_t>(helpers.count()) * sizeof(HelperSearcher);
    // Adding MIB - 1 rounds up, so one byte over 3 MiB reports 4. The transposition table's
    // buckets are not counted.
    return (sizeof(OrderingTables) + sizeof(Game) + helper_bytes + MIB - 1) / MIB;
}

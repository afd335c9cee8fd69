// The game every front-end shares: a new game, the engine's move text and the end of a game.
#include "search/state.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "control/control.h"
#include "control/notation.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/tt.h"
#include "position/types.h"

namespace {

constexpr int ALL_RIGHTS = WHITE_KING_SIDE | WHITE_QUEEN_SIDE | BLACK_KING_SIDE | BLACK_QUEEN_SIDE;
constexpr int FIFTY_MOVES = 100;     // plies without a capture or pawn move
constexpr int THIRD_OCCURRENCE = 2;  // earlier snapshots equal to the newest

char move_text[8];

}  // namespace

void prepare_game() {
    move_number = 1;
    book_countdown = 2;
    castle_rights = 3;
    load_learn_table();
    tt_clear();
    clear_ordering_tables();
    fill_constant_tables();
    new_game_setup();
    build_attack_tables();
    compile_book();
    castle_rights = 3;
}

void start_new_game(int colour) {
    engine_colour = colour;
    prepare_game();
    set_initial_position(colour);
}

void set_initial_position(int colour) {
    engine_colour = colour;
    new_game_setup();
    real_game = RealGame{};
    real_game.castling = ALL_RIGHTS;
    move_number = 1;
    sync_engine_castle_rights();
    rebuild_piece_lists();
    compute_keys();
    start_game_history();
}

const char* engine_move_text(int from, int to) {
    const bool promotes = from < 129 && board[from] == ENGINE_PAWN && to > 90;
    std::snprintf(move_text, sizeof move_text, "%s%s", move_to_text(from, to), promotes ? "q" : "");
    return move_text;
}

const char* game_result() {
    if (count_legal_moves(1) == 0) {
        if (!side_to_move_in_check()) return "1/2-1/2 {Stalemate}";
        return real_game.side_to_move == WHITE ? "0-1 {Black mates}" : "1-0 {White mates}";
    }
    if (real_game.halfmove_clock >= FIFTY_MOVES) return "1/2-1/2 {Draw by 50 moves rule}";
    if (count_repetitions() >= THIRD_OCCURRENCE) return "1/2-1/2 {Draw by repetition}";
    // The material test looks at the board only when the search is far from its horizon.
    const int kept_ply = ply, kept_depth = iteration_depth;
    ply = 0;
    iteration_depth = MAX_PLY;
    const int material = material_draw_class();
    ply = kept_ply;
    iteration_depth = kept_depth;
    if (material == 1) return "1/2-1/2 {insufficient material}";
    return nullptr;
}

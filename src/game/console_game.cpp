// The console's own game rules: its engine moves, force-mode moves and its result claims after an
// engine move (the protocols play moves through play_move and judge results with game_result).
#include "game/game.h"
#include "position/board.h"
#include "position/types.h"

namespace {

// After an engine move, a move counter above this is a draw.
constexpr int DRAW_MOVE_NUMBER = 400;

}  // namespace

void Game::play_console_engine_move(int from, int to) {
    update_castle_rights(from, to);
    if (from > 128) {
        make_engine_castle(from);
        return;
    }
    const int mover = board[from];
    board[from] = EMPTY;
    board[to] = mover;
    if (mover == ENGINE_PAWN && to >= 91 && to <= 98) board[to] = ENGINE_QUEEN;
}

void Game::keep_engine_castling_only() {
    const int rights = castle_rights();
    real_game.castling = 0;
    set_castle_rights(rights);
}

bool Game::forced_move_appliable(int from, int to) const {
    if (from == to) {
        // White's castle moves the piece-list entries of its king and rook, so both must stand at
        // home (a second "O-O" would otherwise send the list scan past the end of the list).
        if (from == CASTLE_WHITE_KING_SIDE) return board[25] == ENGINE_KING && board[28] == ENGINE_ROOK;
        if (from == CASTLE_WHITE_QUEEN_SIDE) return board[25] == ENGINE_KING && board[21] == ENGINE_ROOK;
        return from == 1 || from == 2;
    }
    // A force-mode move text may name any cell number; only moves between playing squares are put
    // on the board.
    auto on_board = [this](int sq) { return sq >= FIRST_SQUARE && sq <= LAST_SQUARE && board[sq] != BORDER; };
    return on_board(from) && on_board(to);
}

void Game::play_forced_move(int from, int to, double charge_seconds) {
    const int side = engine_colour;
    // The parser's castle codes are the opponent's (black's); white castles as the engine.
    if (from < 5 && side == 0) {
        from += 128;
        to += 128;
    }
    if (!forced_move_appliable(from, to)) return;

    // Each entered move costs the clock a little.
    set_clock(clock_seconds - charge_seconds);

    // En passant: a pawn moving diagonally onto an empty square takes the pawn beside it.
    if (from != to) {
        if (en_passant_shape<Side::Engine>(from, to)) take_en_passant_pawn<Side::Engine>(to);
        if (en_passant_shape<Side::Opponent>(from, to)) take_en_passant_pawn<Side::Opponent>(to);
    }

    // Play it and hand the move to the other side.
    apply_game_move(from, to, promotion_piece);
    if (side == 1) {
        ++move_number;
        engine_colour = 0;
    } else {
        engine_colour = 1;
    }
}

const char* Game::no_engine_move_result() const {
    return in_check[ply] != 0 ? "resign\n" : "1/2-1/2 {Stalemate}\n";
}

const char* Game::console_draw_claim() const {
    if (move_number > DRAW_MOVE_NUMBER) return "1/2-1/2 {Draw by 50 moves rule}\n";
    if (count_repetitions() > 2) return "1/2-1/2 {Draw by repetition}\n";
    if (material_draw_class() == MaterialDraw::Draw) return "1/2-1/2 {insufficient material}\n";
    return nullptr;
}

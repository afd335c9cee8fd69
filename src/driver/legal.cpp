// Fully checked moves for the side to move, whichever colour it is. The board is turned, when
// needed, so that the mover holds the opponent's codes: the opponent's generator (which, unlike
// the engine's, makes every pawn double step), its king-attack test and the game-level castles and
// under-promotions then serve both colours with one set of routines.
#include <cstring>
#include <initializer_list>

#include "driver/driver.h"
#include "driver/game_state.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "search/state.h"

namespace {

// Board square of a real square (file + 8 * rank) in the current orientation.
int board_square(int real) { return square_from_coordinates('a' + real % 8, '1' + real / 8); }

void turn_board() {
    reorient_board();
    engine_colour ^= 1;
}

// The mover's view for the span of one check; everything it touches is put back on close.
struct MoverView {
    bool turned = false;
    int kept_ply = 0;
    int kept_depth = 0;
    int kept_promotion = OPPONENT_QUEEN;
};

MoverView open_view() {
    MoverView view;
    view.turned = real_game.side_to_move == engine_colour;
    if (view.turned) turn_board();
    rebuild_piece_lists();
    view.kept_ply = ply;
    view.kept_depth = iteration_depth;
    view.kept_promotion = promotion_piece;
    // Ply 0's block is the game level's own; depth 1 makes the generators give every move.
    ply = 0;
    iteration_depth = 1;
    promotion_piece = OPPONENT_QUEEN;
    return view;
}

void close_view(const MoverView& view) {
    if (view.turned) turn_board();
    ply = view.kept_ply;
    iteration_depth = view.kept_depth;
    promotion_piece = view.kept_promotion;
    rebuild_piece_lists();
}

int kept_board[BOARD_CELLS];

// In the view: puts the move on the board (an en-passant victim taken first) and tells whether the
// mover's king is safe afterwards. The board stays changed; the caller restores kept_board.
bool try_move(int from, int to, int en_passant_victim) {
    std::memcpy(kept_board, board, sizeof board);
    if (en_passant_victim != 0) board[en_passant_victim] = EMPTY;
    apply_game_move(from, to);
    rebuild_piece_lists();
    return opponent_king_attacked() == 0;
}

void restore_board() {
    std::memcpy(board, kept_board, sizeof board);
    rebuild_piece_lists();
}

// In the view: is the mover's king, standing at home on `home`, attacked on `sq`?
bool king_attacked_on(int home, int sq) {
    if (sq == home) return opponent_king_attacked() != 0;
    const int kept_cell = board[sq];
    board[home] = EMPTY;
    board[sq] = OPPONENT_KING;
    opponent_king_sq = sq;
    const bool attacked = opponent_king_attacked() != 0;
    board[sq] = kept_cell;
    board[home] = OPPONENT_KING;
    opponent_king_sq = home;
    return attacked;
}

// In the view: the game-level code of the mover's castle to that side, 0 if it is not legal now.
int legal_castle_code(bool king_side) {
    const int colour = real_game.side_to_move;
    const int right = colour == WHITE ? (king_side ? WHITE_KING_SIDE : WHITE_QUEEN_SIDE)
                                      : (king_side ? BLACK_KING_SIDE : BLACK_QUEEN_SIDE);
    if ((real_game.castling & right) == 0) return 0;
    const int rank = colour == WHITE ? 0 : 56;
    const int home = board_square(rank + 4);
    if (board[home] != OPPONENT_KING || board[board_square(rank + (king_side ? 7 : 0))] != OPPONENT_ROOK)
        return 0;
    constexpr int KING_SIDE_BETWEEN[] = {5, 6};
    constexpr int QUEEN_SIDE_BETWEEN[] = {1, 2, 3};
    if (king_side) {
        for (int file : KING_SIDE_BETWEEN)
            if (board[board_square(rank + file)] != EMPTY) return 0;
    } else {
        for (int file : QUEEN_SIDE_BETWEEN)
            if (board[board_square(rank + file)] != EMPTY) return 0;
    }
    // Not out of, through or into check.
    const int path[3] = {4, king_side ? 5 : 3, king_side ? 6 : 2};
    for (int file : path)
        if (king_attacked_on(home, board_square(rank + file))) return 0;
    // The opponent's game-level castle codes: 1, 2 for black, 3, 4 for white; king side first.
    return colour == BLACK ? (king_side ? 1 : 2) : (king_side ? 3 : 4);
}

int promotion_code(char letter) {
    switch (letter) {
        case 'q':
            return OPPONENT_QUEEN;
        case 'r':
            return OPPONENT_ROOK;
        case 'b':
            return OPPONENT_BISHOP;
        case 'n':
            return OPPONENT_KNIGHT;
        default:
            return EMPTY;
    }
}

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }

// Bookkeeping of a move of the side to move from real square `from` to `to`, made by `mover`
// (code in the mover's view) over `victim` (EMPTY if none).
void update_rights_and_counters(int from, int to, int mover, int victim) {
    const int colour = real_game.side_to_move;
    // A king move gives up both rights; a rook leaving or taken on its corner gives up that one.
    if (mover == OPPONENT_KING)
        real_game.castling &=
            colour == WHITE ? ~(WHITE_KING_SIDE | WHITE_QUEEN_SIDE) : ~(BLACK_KING_SIDE | BLACK_QUEEN_SIDE);
    constexpr int CORNERS[4][2] = {
        {0, WHITE_QUEEN_SIDE}, {7, WHITE_KING_SIDE}, {56, BLACK_QUEEN_SIDE}, {63, BLACK_KING_SIDE}};
    for (const auto& corner : CORNERS)
        if (from == corner[0] || to == corner[0]) real_game.castling &= ~corner[1];

    real_game.en_passant_square =
        mover == OPPONENT_PAWN && (to - from == 16 || from - to == 16) ? (from + to) / 2 : -1;
    if (mover == OPPONENT_PAWN || victim != EMPTY)
        real_game.halfmove_clock = 0;
    else if (real_game.halfmove_clock < HALFMOVE_CLOCK_MAX)
        ++real_game.halfmove_clock;
    if (colour == BLACK && real_game.fullmove_number < FULLMOVE_NUMBER_MAX) ++real_game.fullmove_number;
    real_game.side_to_move ^= 1;
}

// After a move or a turn of the board: the engine's rights, lists and keys.
void settle_position() {
    sync_engine_castle_rights();
    rebuild_piece_lists();
    compute_keys();
}

}  // namespace

bool play_move(const char* text) {
    // The text: two squares, and a promotion letter only where a pawn reaches the last rank.
    const size_t length = std::strlen(text);
    if (length != 4 && length != 5) return false;
    if (!is_file(text[0]) || !is_rank(text[1]) || !is_file(text[2]) || !is_rank(text[3])) return false;
    const int real_from = text[0] - 'a' + 8 * (text[1] - '1');
    const int real_to = text[2] - 'a' + 8 * (text[3] - '1');
    const int promotion = length == 5 ? promotion_code(text[4]) : OPPONENT_QUEEN;
    if (promotion == EMPTY) return false;

    MoverView view = open_view();
    const int from = board_square(real_from);
    const int to = board_square(real_to);
    const int mover = board[from];
    const int victim_cell = board[to];
    bool legal = false;
    int victim = victim_cell;

    if (mover == OPPONENT_KING && (real_to - real_from == 2 || real_from - real_to == 2) && length == 4) {
        // A castle, written as the king's move.
        const int code = legal_castle_code(real_to > real_from);
        if (code != 0) {
            apply_game_move(code, code);
            legal = true;
        }
    } else if (mover == OPPONENT_PAWN && real_to == real_game.en_passant_square && victim_cell == EMPTY &&
               (from - to == 9 || from - to == 11) && length == 4) {
        // En passant: the pawn beside takes the pawn that has just passed.
        victim = board[to + 10];
        legal = victim == ENGINE_PAWN && try_move(from, to, to + 10);
        if (!legal) restore_board();
    } else if (is_opponent_piece(mover) && check_opponent_move(from, to) != 0) {
        const bool promotes = mover == OPPONENT_PAWN && to < 29;
        if (promotes || length == 4) {
            promotion_piece = promotion;
            legal = try_move(from, to, 0);
            if (!legal) restore_board();
        }
    }

    if (legal) update_rights_and_counters(real_from, real_to, mover, victim);
    close_view(view);
    if (!legal) return false;
    move_number = real_game.fullmove_number;
    settle_position();
    store_snapshot();
    record_game_state();
    return true;
}

int count_legal_moves(int limit) {
    MoverView view = open_view();
    int count = 0;
    // Piece by piece and square by square: a whole-side list keeps 127 moves at most, and a
    // position with many queens can have more.
    for (int from = FIRST_SQUARE; from <= LAST_SQUARE && count < limit; ++from) {
        if (!is_opponent_piece(board[from])) continue;
        for (int to = FIRST_SQUARE; to <= LAST_SQUARE && count < limit; ++to) {
            if (board[to] == BORDER || check_opponent_move(from, to) == 0) continue;
            const bool promotes = board[from] == OPPONENT_PAWN && to < 29;
            if (try_move(from, to, 0)) count += promotes ? 4 : 1;
            restore_board();
        }
    }
    if (real_game.en_passant_square >= 0) {
        const int to = board_square(real_game.en_passant_square);
        for (int from : {to + 9, to + 11}) {
            if (board[from] != OPPONENT_PAWN || board[to + 10] != ENGINE_PAWN || board[to] != EMPTY) continue;
            if (try_move(from, to, to + 10)) ++count;
            restore_board();
        }
    }
    for (bool king_side : {true, false})
        if (legal_castle_code(king_side) != 0) ++count;
    close_view(view);
    return count < limit ? count : limit;
}

int side_to_move_in_check() {
    MoverView view = open_view();
    const int check = opponent_king_attacked();
    close_view(view);
    return check;
}

void engine_plays(int colour) {
    if (engine_colour != colour) turn_board();
    settle_position();
}

// Move legality, the one rule for every front-end: a move may not leave the mover's king attacked,
// and a castle needs its king and rook at home, empty squares between and no attacked square on
// the king's path. The console checks the opponent's moves in its own orientation against a list
// built once per turn (castles judged from the board, its game keeping no rights); a protocol
// checks a move of either colour with the real rights and en passant, the board turned, when
// needed, so that the mover holds the opponent's codes: the opponent's generator (which, unlike
// the engine's, makes every pawn double step), its king-attack test and the game-level castles and
// under-promotions then serve both colours with one set of routines.
#include <cstring>
#include <initializer_list>

#include "game/game.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/types.h"
#include "search/search_thread.h"

// Board square of a real square (file + 8 * rank) in the current orientation.
int Game::board_square(int real) { return square_from_coordinates('a' + real % 8, '1' + real / 8); }

void Game::append_castle(int code) {
    ++opponent_move_list_last;
    opponent_move_list_from[opponent_move_list_last] = code;
    opponent_move_list_to[opponent_move_list_last] = code;
}

void Game::turn_board() {
    reorient_board();
    engine_colour ^= 1;
}

MoverView Game::open_view() {
    MoverView view;
    view.turned = real_game.side_to_move == engine_colour;
    if (view.turned) turn_board();
    rebuild_piece_lists();
    view.kept_ply = ply;
    view.kept_depth = iteration_depth;
    // Ply 0's block is the game level's own; depth 1 makes the generators give every move.
    ply = 0;
    iteration_depth = 1;
    return view;
}

void Game::close_view(const MoverView& view) {
    if (view.turned) turn_board();
    ply = view.kept_ply;
    iteration_depth = view.kept_depth;
    rebuild_piece_lists();
}

namespace {

// The opponent's game-level castle codes: 1, 2 when it plays black, 3, 4 when it plays white.
constexpr int OPPONENT_CASTLE_BLACK_KING_SIDE = 1;   // 95 -> 97
constexpr int OPPONENT_CASTLE_BLACK_QUEEN_SIDE = 2;  // 95 -> 93
constexpr int OPPONENT_CASTLE_WHITE_KING_SIDE = 3;   // 94 -> 92
constexpr int OPPONENT_CASTLE_WHITE_QUEEN_SIDE = 4;  // 94 -> 96
}  // namespace

// Is the opponent's king attacked with the piece moved from `from` to `to` (the board and the king
// square are as before on return)? The cell left behind is empty, a piece on `to` is gone.
bool Game::opponent_king_attacked_on(int from, int to, int mover) {
    const int victim = board[to];
    const int king_sq = opponent_king_sq;
    board[from] = EMPTY;
    board[to] = mover;
    if (mover == OPPONENT_KING) opponent_king_sq = to;
    const bool attacked = opponent_king_attacked() != 0;
    board[to] = victim;
    board[from] = mover;
    opponent_king_sq = king_sq;
    return attacked;
}

namespace {

// Each opponent castle, code 1..4: the king's home, the square it crosses and its target, the
// rook's corner and the squares between that must be empty (0 ends the list).
struct CastlePath {
    int home, crossed, target;
    int rook;
    int between[4];
};
constexpr CastlePath OPPONENT_CASTLE_PATHS[4] = {{95, 96, 97, 98, {96, 97, 0}},
                                                 {95, 94, 93, 91, {92, 93, 94, 0}},
                                                 {94, 93, 92, 91, {92, 93, 0}},
                                                 {94, 95, 96, 98, {97, 96, 95, 0}}};
}  // namespace

// The castle's king and rook stand at home with nothing between them (rights aside).
bool Game::castle_squares_free(int code) {
    const CastlePath& c = OPPONENT_CASTLE_PATHS[code - 1];
    if (board[c.home] != OPPONENT_KING || board[c.rook] != OPPONENT_ROOK) return false;
    for (const int* sq = c.between; *sq != 0; ++sq)
        if (board[*sq] != EMPTY) return false;
    return true;
}

// The generators are pseudo-legal: a move that leaves the opponent's own king attacked is no move
// it may play. A castle may neither start in check nor cross or reach an attacked square.
bool Game::leaves_opponent_king_attacked(int from, int to) {
    if (from >= 1 && from <= 4) {
        const CastlePath& c = OPPONENT_CASTLE_PATHS[from - 1];
        return opponent_king_attacked() != 0 || opponent_king_attacked_on(c.home, c.crossed, OPPONENT_KING) ||
               opponent_king_attacked_on(c.home, c.target, OPPONENT_KING);
    }
    return opponent_king_attacked_on(from, to, board[from]);
}

// In the view: the game-level code of the mover's castle to that side, 0 if it is not legal now.
int Game::legal_castle_code(bool king_side) {
    const int colour = real_game.side_to_move;
    const int right = colour == WHITE ? (king_side ? WHITE_KING_SIDE : WHITE_QUEEN_SIDE)
                                      : (king_side ? BLACK_KING_SIDE : BLACK_QUEEN_SIDE);
    if ((real_game.castling & right) == 0) return 0;
    const int code = colour == BLACK
                         ? (king_side ? OPPONENT_CASTLE_BLACK_KING_SIDE : OPPONENT_CASTLE_BLACK_QUEEN_SIDE)
                         : (king_side ? OPPONENT_CASTLE_WHITE_KING_SIDE : OPPONENT_CASTLE_WHITE_QUEEN_SIDE);
    return castle_squares_free(code) && !leaves_opponent_king_attacked(code, code) ? code : 0;
}

namespace {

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
}  // namespace

// Bookkeeping of a move of the side to move from real square `from` to `to`, made by `mover`
// (code in the mover's view) over `victim` (EMPTY if none).
void Game::update_rights_and_counters(int from, int to, int mover, int victim) {
    const int colour = real_game.side_to_move;
    // A king move gives up both rights; a rook leaving or taken on its corner gives up that one.
    if (mover == OPPONENT_KING)
        real_game.castling &=
            colour == WHITE ? ~(WHITE_KING_SIDE | WHITE_QUEEN_SIDE) : ~(BLACK_KING_SIDE | BLACK_QUEEN_SIDE);
    constexpr int CORNERS[4][2] = {
        {0, WHITE_QUEEN_SIDE}, {7, WHITE_KING_SIDE}, {56, BLACK_QUEEN_SIDE}, {63, BLACK_KING_SIDE}};
    for (const auto& corner : CORNERS)
        if (from == corner[0] || to == corner[0]) real_game.castling &= ~corner[1];

    real_game.en_passant_square = en_passant_square_after(mover == OPPONENT_PAWN, from, to);
    if (mover == OPPONENT_PAWN || victim != EMPTY)
        real_game.halfmove_clock = 0;
    else if (real_game.halfmove_clock < HALFMOVE_CLOCK_MAX)
        ++real_game.halfmove_clock;
    if (colour == BLACK && real_game.fullmove_number < FULLMOVE_NUMBER_MAX) ++real_game.fullmove_number;
    real_game.side_to_move ^= 1;
}

// After a move or a turn of the board: the lists and keys.
void Game::settle_position() {
    rebuild_piece_lists();
    compute_keys();
}

bool Game::play_move(const char* text) {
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
    bool legal = false;
    int victim = board[to];

    if (mover == OPPONENT_KING && (real_to - real_from == 2 || real_from - real_to == 2) && length == 4) {
        // A castle, written as the king's move.
        const int code = legal_castle_code(real_to > real_from);
        if (code != 0) {
            apply_game_move(code, code, OPPONENT_QUEEN);
            legal = true;
        }
    } else if (length == 4 && to == en_passant_target() && en_passant_shape<Side::Opponent>(from, to)) {
        // En passant: the pawn beside takes the pawn that has just passed.
        legal = en_passant_legal<Side::Opponent>(from, to);
        if (legal) {
            victim = ENGINE_PAWN;
            take_en_passant_pawn<Side::Opponent>(to);
            apply_game_move(from, to, OPPONENT_QUEEN);
        }
    } else if (is_opponent_piece(mover) && check_opponent_move(from, to) != 0) {
        const bool promotes = mover == OPPONENT_PAWN && to < 29;
        legal = (promotes || length == 4) && !leaves_opponent_king_attacked(from, to);
        if (legal) {
            apply_game_move(from, to, promotion);
        }
    }

    if (legal) update_rights_and_counters(real_from, real_to, mover, victim);
    close_view(view);
    if (!legal) return false;
    move_number = real_game.fullmove_number;
    settle_position();
    store_snapshot();
    return true;
}

int Game::count_legal_moves(int limit) {
    MoverView view = open_view();
    int count = 0;
    // Piece by piece and square by square: a whole-side list keeps 127 moves at most, and a
    // position with many queens can have more.
    for (int from = FIRST_SQUARE; from <= LAST_SQUARE && count < limit; ++from) {
        if (!is_opponent_piece(board[from])) continue;
        for (int to = FIRST_SQUARE; to <= LAST_SQUARE && count < limit; ++to) {
            if (board[to] == BORDER || check_opponent_move(from, to) == 0) continue;
            const bool promotes = board[from] == OPPONENT_PAWN && to < 29;
            if (!leaves_opponent_king_attacked(from, to)) count += promotes ? 4 : 1;
        }
    }
    if (const int to = en_passant_target(); to != 0)
        for (int from : {to + 9, to + 11})
            if (en_passant_legal<Side::Opponent>(from, to)) ++count;
    for (bool king_side : {true, false})
        if (legal_castle_code(king_side) != 0) ++count;
    close_view(view);
    return count < limit ? count : limit;
}

int Game::side_to_move_in_check() {
    MoverView view = open_view();
    const int check = opponent_king_attacked();
    close_view(view);
    return check;
}

void Game::engine_plays(int colour) {
    if (engine_colour != colour) turn_board();
    settle_position();
}

void Game::build_opponent_move_list() {
    // Pseudo-legal moves of the whole side into the block of ply 0.
    rebuild_piece_lists();
    ply = 0;
    generate_opponent_moves();

    // Copy them; the generator leaves its counter on the last filled slot (-1 when none).
    opponent_move_list_last = opponent_list_end;
    for (int slot = 0; slot <= opponent_list_end; ++slot) {
        opponent_move_list_from[slot] = move_from[slot];
        opponent_move_list_to[slot] = move_to[slot];
    }

    // Castles judged from the board alone: the opponent has no rights bookkeeping.
    for (int code : {OPPONENT_CASTLE_BLACK_KING_SIDE, OPPONENT_CASTLE_BLACK_QUEEN_SIDE,
                     OPPONENT_CASTLE_WHITE_QUEEN_SIDE, OPPONENT_CASTLE_WHITE_KING_SIDE})
        if (castle_squares_free(code)) append_castle(code);

    // Only legal moves stay, in their order: a typed move that leaves the mover's king attacked
    // is refused like any other text that is no move, and an empty list means mate or stalemate.
    int kept = -1;
    for (int i = 0; i <= opponent_move_list_last; ++i) {
        const int from = opponent_move_list_from[i];
        const int to = opponent_move_list_to[i];
        if (leaves_opponent_king_attacked(from, to)) continue;
        ++kept;
        opponent_move_list_from[kept] = from;
        opponent_move_list_to[kept] = to;
    }
    opponent_move_list_last = kept;
}

const char* Game::opponent_no_move_result() {
    if (opponent_move_list_last >= 0) return nullptr;
    if (opponent_king_attacked() == 0) return "1/2-1/2 {Stalemate}\n";
    return engine_colour == 0 ? "1-0 {White mates}\n" : "0-1 {Black mates}\n";
}

int Game::is_listed_opponent_move() {
    int found = 0;
    for (int i = 0; i <= opponent_move_list_last; ++i) {
        const int f = opponent_move_list_from[i];
        const int t = opponent_move_list_to[i];
        if (f != 0 && f == opponent_from && t == opponent_to) found = 1;
        // A castle typed as the king's two squares.
        if (f == OPPONENT_CASTLE_WHITE_KING_SIDE && opponent_from == 94 && opponent_to == 92) found = 1;
        if (f == OPPONENT_CASTLE_WHITE_QUEEN_SIDE && opponent_from == 94 && opponent_to == 96) found = 1;
        if (f == OPPONENT_CASTLE_BLACK_KING_SIDE && opponent_from == 95 && opponent_to == 97) found = 1;
        if (f == OPPONENT_CASTLE_BLACK_QUEEN_SIDE && opponent_from == 95 && opponent_to == 93) found = 1;
    }
    return found;
}

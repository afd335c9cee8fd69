// Pondering: the prediction of the opponent's reply that the engine thinks on while the opponent
// thinks, the lines that tell a console user what is assumed, and the switch that turns it off.
#include <cstdio>

#include "book/book.h"
#include "control/control.h"
#include "movegen/movegen.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/position.h"
#include "position/tt.h"
#include "position/types.h"
#include "search/search.h"
#include "search/search_thread.h"

namespace {

// Deep enough to find a sensible reply, shallow enough to cost a fraction of a second.
constexpr int SMALL_SEARCH_DEPTH = 5;
}  // namespace

// One small search of the opponent's replies from the board; returns with its best move as the
// first move of the PV row below `ply` (from-square 0 when it found none).
void Control::run_small_search() {
    // Marked as after a null move, so the node skips its own null move and static pruning.
    main.null_move_active[main.ply] = 1;
    main.search_aborted = SearchAborted::Running;
    main.search_opponent_node(OPEN_WINDOW, -OPEN_WINDOW, 0);
    main.null_move_active[main.ply] = 0;
}

void Control::take_small_search_move() {
    game->expected_from = main.pv_from[main.ply + 1][main.ply + 1];
    game->expected_to = main.pv_to[main.ply + 1][main.ply + 1];
}

// The reply when the last line has none the opponent can play: a depth-5 search of its moves.
void Control::predict_by_small_search() {
    // The poll inside behaves as on the engine's own time (the clock left by the last search may
    // still stop it); choosing_expected_reply keeps it from reading input.
    game->pondering = 0;
    const int kept_depth = main.iteration_depth;
    main.iteration_depth = SMALL_SEARCH_DEPTH;

    run_small_search();
    book->maybe_save_learn_table(main.engine_colour, game->move_number);
    take_small_search_move();
    // A table hit at the top leaves no line behind: once more with an empty table.
    if (game->expected_from == 0) {
        main.tt->clear();
        run_small_search();
        take_small_search_move();
    }

    main.iteration_depth = kept_depth;
    game->pondering = 1;
}

void Control::take_back_assumed_move() {
    if (game->expected_from == 0) return;
    main.board[game->expected_from] = game->expected_mover;
    main.board[game->expected_to] = game->expected_victim;
    if (game->expected_mover == OPPONENT_KING) main.opponent_king_sq = game->expected_from;
}

// Takes the prediction off the board again; nothing to ponder on.
void Control::drop_prediction() {
    take_back_assumed_move();
    game->expected_from = game->expected_to = 0;
}

// Called after the engine's move has been announced, with pondering = 1, choosing_expected_reply
// = 1, ply = 0 and the opponent move list built. Picks the opponent's likely reply (the second
// move of the last line, else a small search), prints what it picked and what it assumes, and
// leaves the reply played on the board (expected_from/expected_to, expected_mover and
// expected_victim for the take-back) or expected_from = 0 when there is nothing to ponder on.
// Always ends with the console prompt, unless pondering is switched off (then prints nothing).
// Returns with pondering = 1; may save the learn table and clear the transposition table.
void Control::choose_expected_reply() {
    // No prediction yet; an opponent pawn promotes to a queen unless its text says otherwise.
    game->promotion_piece = OPPONENT_QUEEN;
    game->expected_from = game->expected_to = 0;

    // Pondering switched off: nothing to predict.
    if (ponder_enabled == 0) return;

    // The opponent's reply in the line of the search just finished, if it can still play it.
    bool playable = false;
    if (main.pv_from[1][2] != 0) {
        game->expected_from = main.pv_from[1][2];
        game->expected_to = main.pv_to[1][2];
        std::printf("picked (%s) from PV\n", main.move_to_text(game->expected_from, game->expected_to));
        playable = main.check_opponent_move(game->expected_from, game->expected_to) != 0;
    }

    // Otherwise the best reply of a small search.
    if (!playable) {
        predict_by_small_search();
        std::printf("picked (%s) from small search\n",
                    main.move_to_text(game->expected_from, game->expected_to));
    }

    // Play it on the board, remembering what stood on its squares; a pawn becomes a queen.
    if (game->expected_from != 0) {
        game->expected_victim = main.board[game->expected_to];
        game->expected_mover = main.board[game->expected_from];
        if (game->expected_mover == OPPONENT_KING) main.opponent_king_sq = game->expected_to;
        main.apply_game_move(game->expected_from, game->expected_to, game->promotion_piece);
    }

    // No pondering in the book; a reply that leaves its own king attacked is illegal.
    if (book->book_countdown != 0) {
        std::printf("(still in book - assuming nothing)\n");
        drop_prediction();
    } else if (main.opponent_king_attacked()) {
        std::printf("(?! illegal play assumed - assuming nothing)\n");
        drop_prediction();
    } else {
        std::printf("Assumed %s\n", main.move_to_text(game->expected_from, game->expected_to));
    }

    // The console's prompt, naming the move the engine ponders on.
    std::printf("\nPlease enter your move (or just enter to play %s)\n",
                main.move_to_text(game->expected_from, game->expected_to));
}

void Control::predict_reply() {
    game->expected_from = game->expected_to = 0;
    const int kept_pondering = game->pondering;
    const int kept_choosing = game->choosing_expected_reply;
    const int kept_ply = main.ply;
    game->pondering = 1;
    game->choosing_expected_reply = 1;
    main.rebuild_piece_lists();
    main.compute_keys();
    main.ply = 0;
    if (main.pv_from[1][2] != 0 && main.check_opponent_move(main.pv_from[1][2], main.pv_to[1][2]) != 0) {
        game->expected_from = main.pv_from[1][2];
        game->expected_to = main.pv_to[1][2];
    } else {
        predict_by_small_search();
    }
    game->pondering = kept_pondering;
    game->choosing_expected_reply = kept_choosing;
    main.ply = kept_ply;
}

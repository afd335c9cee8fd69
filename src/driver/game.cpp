// The game loop: game start, the engine's turn with its announcement and adjudication, pondering
// on the opponent's time, and waiting for the opponent's move.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "control/control.h"
#include "driver/driver.h"
#include "driver/game_state.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/tt.h"
#include "position/types.h"
#include "search/state.h"

namespace {

// The game loop runs while the move counter is below this.
constexpr int MOVE_NUMBER_LIMIT = 512;
// After an engine move, a counter above this is a draw.
constexpr int DRAW_MOVE_NUMBER = 400;

// Game start: everything a new game needs, up to the engine being to move.
void start_game() {
    std::printf("%s\n", BANNER);
    // The console's own thinking output, input handling and limits (a protocol front-end that ran
    // before in this process installs its own).
    search_input_hook = console_search_input;
    iteration_report_hook = print_console_thinking_line;
    think_remark_hook = print_think_remark;
    search_limits = SearchLimits{};
    // The colour is still that of the game just ended (white at the first start).
    prepare_game();
    pregame_commands();
    compute_keys();
    allocate_time();
}

// Puts the engine's chosen move on the board, with the castling-rights update; the piece lists
// and keys are left for the caller. Returns true for a promotion.
bool apply_engine_move(int from, int to) {
    update_castle_rights(from, to);
    if (from > 128) {
        make_engine_castle(from);
        return false;
    }
    const int mover = board[from];
    board[from] = EMPTY;
    board[to] = mover;
    if (mover == ENGINE_PAWN && to >= 91 && to <= 98) {
        board[to] = ENGINE_QUEEN;
        return true;
    }
    return false;
}

// Ends the game with a result line.
[[noreturn]] void announce_result(const char* result) {
    std::printf("%s", result);
    jump_to_restart_point();
}

// The engine's move left the opponent without a legal move: the result is claimed and the game is
// over. Nothing is played or pondered until "new" or "result" starts the next game; the in-game
// commands (quit, exit, help, time, easy, hard) still work, anything else is ignored.
[[noreturn]] void announce_game_over(const char* result) {
    std::printf("%s", result);
    char line[GAME_LINE_SIZE];
    for (;;) {
        read_input_line_or_exit(line, GAME_LINE_SIZE);
        if (std::strncmp(line, "result", 6) == 0) jump_to_restart_point();
        int from = 0, to = 0;
        parse_move(line, from, to);
    }
}

// Play point to the end of the ponder search (steps 3-22). Returns when the opponent's move is
// still to be read; loops itself on a ponder hit, whose search result is the next move.
void play_and_ponder() {
    for (;;) {
        // 3. Budgets for the ponder search and the next move.
        allocate_time();

        // 4-5. The engine's move; none at all ends the game.
        const int from = best_from;
        const int to = best_to;
        if (from == 0) announce_result(in_check[ply] != 0 ? "resign\n" : "1/2-1/2 {Stalemate}\n");
        const bool promotion = apply_engine_move(from, to);

        // 6. Announce it; the engine only ever promotes to a queen.
        std::printf(promotion ? "move %sq\n" : "move %s\n", move_to_text(from, to));

        // 7. Adjudication; mate or stalemate of the opponent first, as it ends the game at once.
        // The list is built again for the opponent's turn below; the material draw test reads
        // the ply the search left.
        const int search_ply = ply;
        build_opponent_move_list();
        ply = search_ply;
        if (const char* result = opponent_no_move_result()) announce_game_over(result);
        if (move_number > DRAW_MOVE_NUMBER) announce_result("1/2-1/2 {Draw by 50 moves rule}\n");
        if (count_repetitions() > 2) announce_result("1/2-1/2 {Draw by repetition}\n");
        if (material_draw_class() == 1) announce_result("1/2-1/2 {insufficient material}\n");

        // 8-13. Record the position and get ready to check the opponent's reply.
        rebuild_piece_lists();
        std::printf("Static eval is %d\n", evaluate(0, 0));
        maybe_save_learn_table();
        store_snapshot();
        compute_keys();
        build_opponent_move_list();

        // 14-17. Predict the reply and put it on the board; no input is read meanwhile.
        pondering = 1;
        choosing_expected_reply = 1;
        choose_expected_reply();
        compute_keys();
        ++move_number;
        choosing_expected_reply = 0;

        // 18-19. Ponder on the prediction, or wait.
        if (expected_from == 0) {
            std::printf("*not* pondering..\n");
            opponent_from = opponent_to = 0;
        } else {
            std::printf("pondering..\n");
            think();
        }

        // 20-22. A ponder hit has turned the ponder search into the real one: play its move.
        --move_number;
        if (pondering == 1) return;
    }
}

// Steps 23-24: back to the real position, then read until a legal opponent move (or take-backs).
void wait_for_opponent_move() {
    take_back_assumed_move();
    compute_keys();
    char line[GAME_LINE_SIZE];
    for (;;) {
        if (search_aborted == 2) {
            // Take-back state: one full move back per take-back word.
            print_board();
            undo_full_move();
            read_input_line_or_exit(line, GAME_LINE_SIZE);
            if (is_take_back_command(line)) continue;
            parse_move(line, opponent_from, opponent_to);
            search_aborted = 0;
            continue;
        }
        // A move typed while pondering arrives already parsed.
        if (is_listed_opponent_move()) return;
        read_input_line_or_exit(line, GAME_LINE_SIZE);
        if (is_take_back_command(line))
            search_aborted = 2;
        else
            parse_move(line, opponent_from, opponent_to);
    }
}

// One game after its start: engine turns until a result restarts or the counter runs out.
void play_game() {
    while (move_number < MOVE_NUMBER_LIMIT) {
        // 1-2. The engine's turn.
        pondering = 0;
        ++move_number;
        think();

        // 3-24.
        play_and_ponder();
        wait_for_opponent_move();

        // 25-27. The opponent's move.
        apply_game_move(opponent_from, opponent_to);
        maybe_save_learn_table();
        compute_keys();
    }
}

}  // namespace

int play_games() {
    for (;;) {
        // The restart point: every game end resumes here, whatever depth it came from.
        try {
            start_game();
            play_game();
            return 0;
        } catch (const RestartGame&) {
        }
    }
}

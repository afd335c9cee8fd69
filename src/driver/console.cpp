// The console and the first version of the xboard protocol: one conversation, the game loop of a
// game start, the engine's turns with their announcement and adjudication, pondering on the
// opponent's time and waiting for the opponent's move; the pre-game commands with colour, time
// control and force mode; and the reading of input while the engine thinks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "control/control.h"
#include "control/input.h"
#include "control/numbers.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/types.h"
#include "search/search_thread.h"

namespace {

constexpr int POLL_LINE = GAME_LINE_SIZE;
constexpr int PLAIN_QUEEN_PROMOTION = OPPONENT_QUEEN;  // promotion_piece when no suffix was typed

// Seconds each move entered in force mode costs the clock.
constexpr double FORCE_MOVE_CHARGE = 0.1;

// The game loop runs while the move counter is below this.
constexpr int MOVE_NUMBER_LIMIT = 512;

struct ConsoleSession {
    Game& game;
    explicit ConsoleSession(Game& record) : game(record) {}

    char poll_line[POLL_LINE] = {};

    // ---- Input while the engine thinks ----

    // The console's reading while pondering: wait for the opponent's move and judge it.
    void console_ponder_input() {
        // Read until a legal move or a take-back; the commands among the lines are carried out by
        // the move parser. End of input ends the process rather than spinning on the last line.
        for (;;) {
            read_input_line_or_exit(poll_line, POLL_LINE);
            if (poll_line[0] == '\0' && game.expected_from != 0) {
                std::snprintf(poll_line, POLL_LINE, "%s",
                              game.move_to_text(game.expected_from, game.expected_to));
                std::printf("You're playing %s? Ok..\n", poll_line);
            }
            if (is_take_back_command(poll_line)) {
                game.search_aborted = SearchAborted::TakeBack;
                return;
            }
            game.parse_move(poll_line, game.opponent_from, game.opponent_to);
            if (game.is_listed_opponent_move()) break;
        }

        // The expected reply (no under-promotion typed): the search goes on as the real one.
        if (game.opponent_from == game.expected_from && game.opponent_to == game.expected_to &&
            game.promotion_piece == PLAIN_QUEEN_PROMOTION) {
            game.pondering = 0;
            game.move_number += 1;
            if ((clock_ms() - game.last_tick_ms) / 1000 > game.time_budget) {
                std::printf("making move straight away..\n");
                if (game.ponder_enabled == 1) game.search_aborted = SearchAborted::Stop;
            }
            game.last_tick_ms = clock_ms();
            game.node_count = 0;
            std::printf("0 0 0 0 ?\n");
            game.elapsed_seconds = 0;
            return;
        }
        // A miss: the driver takes the prediction back and plays the typed move.
        game.search_aborted = SearchAborted::Stop;
    }

    // The console's reading on the engine's own time.
    void console_own_time_input() {
        // Only "new" and "result" matter now; anything else typed while thinking is dropped.
        if (!read_input_line(poll_line, POLL_LINE)) return;
        if (std::strncmp(poll_line, "new", 3) == 0 || std::strncmp(poll_line, "result", 6) == 0) {
            std::printf("Got new or result command.. game over..\n");
            jump_to_restart_point();
        }
    }

    // ---- Pre-game commands ----

    bool starts_with(const char* line, const char* word) {
        return std::strncmp(line, word, std::strlen(word)) == 0;
    }

    // Start of the field after the first space at or after text; the terminator when there is none.
    const char* next_field(const char* text) {
        const char* space = std::strchr(text, ' ');
        return space == nullptr ? text + std::strlen(text) : space + 1;
    }

    // "level M B I": M moves in B minutes, or with M = 0 an increment control of B minutes plus I
    // seconds a move. Numbers missing from the line leave their values as they were; a negative M is no
    // time control at all. Numbers beyond the bounds saturate there.
    void set_level(const char* line) {
        const char* m_text = std::strlen(line) > 6 ? line + 6 : line + std::strlen(line);
        long long moves = 0;
        // Every negative count reads as -1: no time control.
        if (!read_clamped_number(m_text, -1, MAX_MOVES_PER_CONTROL, moves) || moves < 0) return;
        const char* b_text = next_field(m_text);
        TimeControl control = game.time_control();
        control.moves_per_period = static_cast<int>(moves);
        long long number = 0;
        const bool have_minutes = read_clamped_number(b_text, -MAX_BASE_MINUTES, MAX_BASE_MINUTES, number);
        if (have_minutes) control.base_seconds = static_cast<double>(number) * 60.0;
        // Only an increment control reads its increment.
        if (moves == 0 &&
            read_clamped_number(next_field(b_text), -MAX_INCREMENT_SECONDS, MAX_INCREMENT_SECONDS, number))
            control.increment_seconds = static_cast<int>(number);
        game.set_time_control(control);
        if (have_minutes) game.set_clock(control.base_seconds);
    }

    // Force mode: a move of the side engine_colour names, read in white's orientation and played
    // without any legality check (Game::play_forced_move).
    void enter_forced_move(char* line) {
        // Parse in white's orientation, whoever moves.
        const int side = game.engine_colour;
        game.engine_colour = 0;
        game.parse_move(line, game.opponent_from, game.opponent_to);
        game.engine_colour = side;
        game.play_forced_move(game.opponent_from, game.opponent_to, FORCE_MOVE_CHARGE);
    }

    // The word "uci" alone on the line, blanks around it allowed.
    bool is_uci_greeting(const char* line) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        if (std::strncmp(p, "uci", 3) != 0) return false;
        for (p += 3; *p != '\0'; ++p)
            if (*p != ' ' && *p != '\t' && *p != '\r') return false;
        return true;
    }

    // ---- The game loop ----

    // Game start: everything a new game needs, up to the engine being to move.
    void start_game() {
        std::printf("%s\n", BANNER);
        // The console's own thinking output, input handling and limits (a protocol front-end that ran
        // before in this process installs its own).
        game.search_input_hook = ::console_search_input;
        game.iteration_report_hook = print_console_thinking_line;
        game.think_remark_hook = print_think_remark;
        game.search_limits = SearchLimits{};
        // The colour is still that of the game just ended (white at the first start).
        game.prepare_game();
        pregame_commands();
        game.keep_engine_castling_only();
        game.compute_keys();
        game.allocate_time();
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
            game.parse_move(line, from, to);
        }
    }

    // A search that ended the game or the program leaves the game loop.
    bool ends_game(ThinkOutcome outcome) {
        return outcome == ThinkOutcome::NewGame || outcome == ThinkOutcome::Quit;
    }

    // From the engine's move to the end of the ponder search. Returns Moved when the opponent's move
    // is still to be read; loops itself on a ponder hit, whose search result is the next move; a
    // ponder search ended by "new", "result", "quit" or "exit" returns that outcome.
    ThinkOutcome play_and_ponder() {
        for (;;) {
            // Budgets for the ponder search and the next move.
            game.allocate_time();

            // The engine's move; none at all ends the game.
            const int from = game.best_from;
            const int to = game.best_to;
            if (from == 0) announce_result(game.no_engine_move_result());
            char text[8];
            std::snprintf(text, sizeof text, "%s", game.move_text_with_promotion(from, to));
            game.play_console_engine_move(from, to);

            // Announce it; the engine only ever promotes to a queen.
            std::printf("move %s\n", text);

            // Adjudication; mate or stalemate of the opponent first, as it ends the game at once.
            // The list is built again for the opponent's turn below; the material draw test reads
            // the ply the search left.
            const int search_ply = game.ply;
            game.build_opponent_move_list();
            game.ply = search_ply;
            if (const char* result = game.opponent_no_move_result()) announce_game_over(result);
            if (const char* result = game.console_draw_claim()) announce_result(result);

            // Record the position and get ready to check the opponent's reply.
            game.rebuild_piece_lists();
            std::printf("Static eval is %d\n", game.evaluate(0, 0));
            game.maybe_save_learn_table(game.engine_colour, game.move_number);
            game.store_snapshot();
            game.compute_keys();
            game.build_opponent_move_list();

            // Predict the reply and put it on the board; no input is read meanwhile.
            game.pondering = 1;
            game.choosing_expected_reply = 1;
            game.choose_expected_reply();
            game.compute_keys();
            ++game.move_number;
            game.choosing_expected_reply = 0;

            // Ponder on the prediction, or wait.
            if (game.expected_from == 0) {
                std::printf("*not* pondering..\n");
                game.opponent_from = game.opponent_to = 0;
            } else {
                std::printf("pondering..\n");
                const ThinkOutcome outcome = game.think();
                if (ends_game(outcome)) return outcome;
            }

            // A ponder hit has turned the ponder search into the real one: play its move.
            --game.move_number;
            if (game.pondering == 1) return ThinkOutcome::Moved;
        }
    }

    // Steps 23-24: back to the real position, then read until a legal opponent move (or take-backs).
    void wait_for_opponent_move() {
        game.take_back_assumed_move();
        game.compute_keys();
        char line[GAME_LINE_SIZE];
        for (;;) {
            if (game.search_aborted == SearchAborted::TakeBack) {
                // Take-back state: one full move back per take-back word.
                game.print_board();
                game.undo_full_move();
                read_input_line_or_exit(line, GAME_LINE_SIZE);
                if (is_take_back_command(line)) continue;
                game.parse_move(line, game.opponent_from, game.opponent_to);
                game.search_aborted = SearchAborted::Running;
                continue;
            }
            // A move typed while pondering arrives already parsed.
            if (game.is_listed_opponent_move()) return;
            read_input_line_or_exit(line, GAME_LINE_SIZE);
            if (is_take_back_command(line))
                game.search_aborted = SearchAborted::TakeBack;
            else
                game.parse_move(line, game.opponent_from, game.opponent_to);
        }
    }

    // One game after its start: engine turns until a search reports the end of the game or of the
    // program (returned), a result restarts, or the counter runs out (Moved).
    ThinkOutcome play_game() {
        while (game.move_number < MOVE_NUMBER_LIMIT) {
            // The engine's turn.
            game.pondering = 0;
            ++game.move_number;
            const ThinkOutcome outcome = game.think();
            if (ends_game(outcome)) return outcome;

            // Ponder on the expected reply, then take the opponent's move.
            const ThinkOutcome pondered = play_and_ponder();
            if (ends_game(pondered)) return pondered;
            wait_for_opponent_move();

            // The opponent's move.
            game.apply_game_move(game.opponent_from, game.opponent_to, game.promotion_piece);
            game.maybe_save_learn_table(game.engine_colour, game.move_number);
            game.compute_keys();
        }
        return ThinkOutcome::Moved;
    }

    void console_search_input() {
        if (game.pondering == 0)
            console_own_time_input();
        else
            console_ponder_input();
    }

    void pregame_commands() {
        // The engine plays black unless told otherwise.
        game.engine_colour = 1;
        game.new_game_setup();
        game.force_mode = 0;

        char line[COMMAND_LINE_SIZE];
        for (;;) {
            read_input_line_or_exit(line, COMMAND_LINE_SIZE);

            // Time control, quitting, pondering switch, protocol lines with nothing to do.
            if (starts_with(line, "level")) {
                set_level(line);
                continue;
            }
            if (starts_with(line, "quit")) std::exit(0);
            if (starts_with(line, "easy")) {
                game.ponder_enabled = 0;
                continue;
            }
            if (starts_with(line, "hard")) {
                game.ponder_enabled = 1;
                continue;
            }
            if (starts_with(line, "time") || starts_with(line, "otim") || starts_with(line, "post") ||
                starts_with(line, "random") || starts_with(line, "computer"))
                continue;

            // "white": white is to move, so the engine plays black; "black" the other way round.
            if (std::strcmp(line, "white") == 0 || std::strcmp(line, "black") == 0) {
                if (game.force_mode == 0) {
                    game.engine_colour = line[0] == 'w' ? 1 : 0;
                    game.new_game_setup();
                }
                continue;
            }

            // Force mode starts from the initial position, white to move.
            if (starts_with(line, "for")) {
                game.engine_colour = 0;
                game.new_game_setup();
                game.force_mode = 1;
                continue;
            }

            // The engine takes the side to move.
            if (std::strcmp(line, "go") == 0) {
                if (game.force_mode == 0) {
                    game.engine_colour = game.engine_colour == 0 ? 1 : 0;
                    game.new_game_setup();
                    return;
                }
                game.force_mode = 0;
                // Black to move: turn the board so the engine's pieces stand at the bottom.
                if (game.engine_colour == 1) game.reorient_board();
                return;
            }

            // An interface that speaks the second protocol version gets that conversation from here on;
            // "protover 1" (or none) keeps this one.
            long long version = 0;
            if (starts_with(line, "protover") && read_clamped_number(line + 8, 0, 1000, version) &&
                version >= 2)
                run_xboard2(game);

            // A UCI interface says "uci" first of all; from then on the conversation is UCI's.
            if (input_lines_read() == 1 && is_uci_greeting(line)) run_uci(game);

            // Anything else is a move text; every such line joins the history.
            game.build_opponent_move_list();
            game.store_snapshot();
            if (game.force_mode != 0) {
                enter_forced_move(line);
                continue;
            }
            game.parse_move(line, game.opponent_from, game.opponent_to);
            if (game.is_listed_opponent_move()) {
                game.apply_game_move(game.opponent_from, game.opponent_to, game.promotion_piece);
                return;
            }
        }
    }

    int play_games() {
        for (;;) {
            // The restart point: every game end resumes here, whatever depth it came from.
            try {
                start_game();
                if (play_game() != ThinkOutcome::NewGame) return 0;
            } catch (const RestartGame&) {
            } catch (const QuitProgram&) {
                return 0;
            }
        }
    }
};

}  // namespace

void console_search_input(Searcher& record) {
    ConsoleSession(static_cast<Game&>(record)).console_search_input();
}

void pregame_commands(Game& game) { ConsoleSession(game).pregame_commands(); }

int play_games(Game& game) { return ConsoleSession(game).play_games(); }

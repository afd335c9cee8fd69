// The second version of the xboard protocol: entered after "protover N" with N >= 2, it owns the
// conversation from then on. Positions, moves, thinking and the clock go through the shared game
// state and search control; this file only turns commands into those calls and prints the answers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "book/book.h"
#include "book/polyglot.h"
#include "control/control.h"
#include "control/mate.h"
#include "control/numbers.h"
#include "control/time_manager.h"
#include "driver/conversation.h"
#include "driver/driver.h"
#include "driver/line_check.h"
#include "driver/options.h"
#include "game/front_end_search.h"
#include "game/game.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "position/make.h"
#include "position/tt.h"
#include "search/search_thread.h"
#include "search/tablebase.h"

namespace {

constexpr int NO_SIDE = -1;
// The largest "memory" taken: the table's own limit and the fixed tables beside it.
constexpr long long MAX_MEMORY_MIB = 1 << 20;
constexpr int LINE_SIZE = COMMAND_LINE_SIZE;
constexpr int MOVE_TEXT_SIZE = 8;
constexpr long long MAX_SECONDS = 1000000;  // any clock or period beyond this is as good as endless
constexpr long long MAX_CENTISECONDS = MAX_SECONDS * 100;
constexpr long long MAX_DEPTH = 49;  // deepest printed depth a search reaches
constexpr long long MAX_MOVES_PER_PERIOD = 1000;
constexpr double DEFAULT_CLOCK_SECONDS = 300;  // until the interface reports a clock
constexpr int MAX_PENDING_PINGS = 16;
constexpr int PING_TEXT_SIZE = 24;
// The protocol's mate scores: 100000 + N for a mate in N moves, -100000 - N when mated in N.
constexpr int XBOARD_MATE_SCORE = 100000;

// The conversation's state; the position itself is the shared game state.
struct Conversation {
    int engine_side = BLACK;  // colour the engine plays, NO_SIDE in force mode
    bool think_now = false;   // "go", "playother" or a user move has given the engine the move
    bool analysing = false;
    bool analysis_done = false;  // the analysis of this position reached its last depth
    bool post = false;
    bool game_over = false;
    double own_seconds = DEFAULT_CLOCK_SECONDS;  // the clock; the time control is the game's
    int depth_limit = 0;
    double move_seconds = 0;
    long long memory_mib = -1;  // the last "memory" given, MiB; -1: none
    // The reply expected from the opponent after the engine's last move, for pondering and "hint".
    char expected[MOVE_TEXT_SIZE] = "";
};

struct XBoard2Session {
    Game& game;
    explicit XBoard2Session(Game& record) : game(record) {}

    Conversation talk;
    // What the options set, and pondering ("hard", "easy").
    FrontEndSettings settings;
    // Notes on settings go to the interface's message window; a few refused table files are named,
    // then counted, since each is a window of its own.
    const Voice voice{"telluser ", false, 5, false};

    // A command that arrived during a search waits for it to end as a line put back into the input; the
    // search is stopped.
    bool move_now = false;          // "?" during the engine's own search: play the best move found
    bool ponder_hit = false;        // the opponent played the expected move during the ponder search
    bool search_under_way = false;  // think() is running

    char line[LINE_SIZE];
    char search_line[LINE_SIZE];

    // Pings that arrived while the engine thought on its own move: answered after the move, since
    // everything sent before a ping must have been dealt with first. Beyond the room here a ping is
    // answered at once rather than lost.
    char pending_pings[MAX_PENDING_PINGS][PING_TEXT_SIZE];
    int pending_ping_count = 0;

    void answer_pending_pings() {
        for (int i = 0; i < pending_ping_count; ++i) std::printf("pong %s\n", pending_pings[i]);
        pending_ping_count = 0;
    }

    // The command word matches `word` exactly: the line is the word alone or the word and a blank.
    bool is_command(const char* text, const char* word) {
        const size_t n = std::strlen(word);
        return std::strncmp(text, word, n) == 0 && (text[n] == '\0' || text[n] == ' ');
    }

    const char* argument(const char* text) {
        const char* space = std::strchr(text, ' ');
        if (space == nullptr) return text + std::strlen(text);
        while (*space == ' ') ++space;
        return space;
    }

    // Coordinates with an optional promotion letter: what a move looks like before it is checked.
    bool looks_like_move(const char* text) {
        const size_t n = std::strlen(text);
        return (n == 4 || n == 5) && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8' &&
               text[2] >= 'a' && text[2] <= 'h' && text[3] >= '1' && text[3] <= '8';
    }

    void send_features() {
        std::printf(
            "feature ping=1 setboard=1 playother=1 san=0 usermove=1 time=1 draw=0 sigint=0 sigterm=0 reuse=1 "
            "analyze=1 colors=0 memory=1 smp=1 variants=\"normal\" myname=\"%s\"\n",
            ENGINE_NAME);
        const OptionContext context{game, settings, voice};
        for_each_offered_option(OFFERED_BY_XBOARD,
                                [&](const EngineOption& option) { announce(option, context); });
        if (tablebases_built()) std::printf("feature egt=\"syzygy\"\n");
        std::printf("feature done=1\n");
    }

    // feature option="NAME -KIND ...", with the value the option has now.
    void announce(const EngineOption& option, const OptionContext& context) {
        const long long shown = option.shown(context);
        switch (option.kind) {
            case OptionKind::Check:
                std::printf("feature option=\"%s -check %lld\"\n", option.name, shown);
                break;
            case OptionKind::Spin:
                std::printf("feature option=\"%s -spin %lld %lld %lld\"\n", option.name, shown, option.min,
                            option.max);
                break;
            case OptionKind::Button:
                std::printf("feature option=\"%s -button\"\n", option.name);
                break;
            case OptionKind::File:
                std::printf("feature option=\"%s -file \"\n", option.name);
                break;
            case OptionKind::Folders:
                std::printf("feature option=\"%s -path \"\n", option.name);
                break;
        }
    }

    // ---- Output hooks -------------------------------------------------------------------------------

    // The line as a strict interface reads it: legal moves, promotions with their letter, nothing
    // after a mate; completed from the table.
    char line_text[MAX_PLY * 8];
    // The last line of the present search, printed or not: the engine ponders on its second move.
    char last_line[MAX_PLY * 8] = "";

    // A mate in the protocol's convention; any other score (a table result too) in the engine's units.
    static int protocol_score(int score) {
        const int moves = mate_moves(score);
        if (moves > 0) return XBOARD_MATE_SCORE + moves;
        if (moves < 0) return -XBOARD_MATE_SCORE + moves;
        return score;
    }

    void print_thinking(const IterationReport& report) {
        complete_line(game, report.pv, line_text, sizeof line_text);
        std::memcpy(last_line, line_text, sizeof last_line);
        if (!talk.post && !talk.analysing) return;
        std::printf("%d %d %.0f %lld %s\n", report.iteration - 1, protocol_score(report.score),
                    report.seconds * 100, static_cast<long long>(report.nodes), line_text);
    }

    // The budgets from the clock last reported, less the move overhead. The engine is to move: it
    // has made one move fewer than the game's move number (a set-up position's from its FEN), and
    // xboard counts the moves to a control by that number, whoever played the moves before.
    void feed_own_clock() {
        use_move_time(game, {talk.own_seconds, static_cast<double>(game.time_control().increment_seconds),
                             game.moves_to_go(game.real_game.fullmove_number - 1),
                             static_cast<double>(settings.move_overhead_ms) / 1000.0, settings.ponder});
    }

    // "option NAME=VALUE" (a button: "option NAME"): the interface's setting of an offered option.
    void set_option(const char* text) {
        const char* setting = argument(text);
        const char* equals = std::strchr(setting, '=');
        char name[64];
        const size_t length =
            equals != nullptr ? static_cast<size_t>(equals - setting) : std::strlen(setting);
        const EngineOption* option = nullptr;
        if (length < sizeof name) {
            std::memcpy(name, setting, length);
            name[length] = '\0';
            option = find_option(OFFERED_BY_XBOARD, name, false);
        }
        const char* value = equals != nullptr ? equals + 1 : nullptr;
        OptionValue read;
        bool valid = option != nullptr && (value != nullptr) != (option->kind == OptionKind::Button);
        if (valid) {
            switch (option->kind) {
                case OptionKind::Check:
                    valid = value[0] == '0' || value[0] == '1';
                    read.on = value[0] == '1';
                    break;
                case OptionKind::Spin:
                    valid = read_clamped_number(value, option->min, option->max, read.number);
                    break;
                case OptionKind::File:
                case OptionKind::Folders:
                    read.text = value;
                    break;
                case OptionKind::Button:
                    break;
            }
        }
        if (!valid) {
            std::printf("Error (unknown option): %s\n", setting);
            return;
        }
        OptionContext context{game, settings, voice};
        option->apply(context, read);
    }

    // ---- Input during a search ------------------------------------------------------------------------

    // "level MPS BASE INC", BASE in minutes or minutes:seconds.
    void set_level(const char* text) {
        long long moves = 0, minutes = 0, seconds = 0, increment = 0;
        const char* p = argument(text);
        if (!read_clamped_number(p, 0, MAX_MOVES_PER_PERIOD, moves, &p)) return;
        if (!read_clamped_number(p, 0, MAX_SECONDS / 60, minutes, &p)) return;
        if (*p == ':' && !read_clamped_number(p + 1, 0, 59, seconds, &p)) return;
        // A fraction of a second in the increment is dropped.
        if (read_clamped_number(p, 0, MAX_SECONDS, increment, &p) && *p == '.')
            while (*p != '\0' && *p != ' ') ++p;
        game.set_time_control({static_cast<int>(moves), static_cast<double>(minutes * 60 + seconds),
                               static_cast<int>(increment)});
        talk.own_seconds = game.time_control().base_seconds;
        talk.move_seconds = 0;
    }

    // Commands answered at once, whatever the engine is doing; true when the line was one of them.
    bool answer_at_once(const char* text) {
        long long number = 0;
        if (is_command(text, "ping")) {
            const bool own_move = search_under_way && game.pondering == 0 && !talk.analysing;
            if (own_move && pending_ping_count < MAX_PENDING_PINGS &&
                std::strlen(argument(text)) < PING_TEXT_SIZE)
                std::snprintf(pending_pings[pending_ping_count++], PING_TEXT_SIZE, "%s", argument(text));
            else
                std::printf("pong %s\n", argument(text));
        } else if (text[0] == '\0' || is_command(text, "variant normal")) {
            // An empty line says nothing; the only variant is the one the engine plays.
        } else if (is_command(text, "time")) {
            if (read_clamped_number(argument(text), 0, MAX_CENTISECONDS, number))
                talk.own_seconds = number * 0.01;
        } else if (is_command(text, "otim") || is_command(text, "accepted") || is_command(text, "rejected") ||
                   is_command(text, "computer") || is_command(text, "random") || is_command(text, "name") ||
                   is_command(text, "rating") || is_command(text, "ics") || is_command(text, "xboard") ||
                   is_command(text, "protover") || is_command(text, "draw")) {
            // Nothing to do: the engine neither offers nor judges draws and ignores its opponent's clock.
        } else if (is_command(text, "post")) {
            talk.post = true;
        } else if (is_command(text, "nopost")) {
            talk.post = false;
        } else if (is_command(text, "hard")) {
            settings.ponder = true;
        } else if (is_command(text, "easy")) {
            settings.ponder = false;
        } else if (is_command(text, "hint")) {
            if (talk.expected[0] != '\0') std::printf("Hint: %s\n", talk.expected);
        } else if (std::strcmp(text, ".") == 0) {
            if (talk.analysing)
                std::printf("stat01: %.0f %lld %d 0 0\n", game.elapsed_seconds * 100,
                            static_cast<long long>(game.searched_nodes()), game.iteration_depth - 1);
        } else {
            return false;
        }
        return true;
    }

    // The move text of a usermove line, or the line itself when it is a bare move.
    const char* move_of(const char* text) { return is_command(text, "usermove") ? argument(text) : text; }

    // Is `move` the expected reply? A promotion may come with or without its queen letter.
    bool is_expected(const char* move) {
        const size_t n = std::strlen(talk.expected);
        if (n == 0) return false;
        if (std::strcmp(move, talk.expected) == 0) return true;
        return std::strncmp(move, talk.expected, n) == 0 && std::strcmp(move + n, "q") == 0;
    }

    // The input hook: a whole line is waiting while the engine searches.
    void search_input() {
        if (!read_line_in_search(game, search_line, LINE_SIZE)) return;
        if (answer_at_once(search_line)) return;
        if (is_command(search_line, "quit")) quit_program();
        if (game.pondering == 1 && (is_command(search_line, "usermove") || looks_like_move(search_line)) &&
            is_expected(move_of(search_line))) {
            // The prediction came true: the ponder search goes on as the engine's own.
            ponder_hit = true;
            // The budgets from the clock just reported; a fixed time per move keeps its own.
            if (talk.move_seconds == 0) feed_own_clock();
            game.ponder_hit_now();
            return;
        }
        if (std::strcmp(search_line, "?") == 0) {
            if (game.pondering == 0 && !talk.analysing) move_now = true;
            stop_search(game);
            return;
        }
        if (talk.analysing && is_command(search_line, "exit")) talk.analysing = false;
        // Everything else waits for the search to end, and ends it.
        defer_until_search_ends(game, search_line);
    }

    // ---- Thinking -------------------------------------------------------------------------------------

    // Thinks; "quit" or the end of input read during the search ends the program here.
    void think_or_quit(FrontEndSearch order) {
        if (search_for_front_end(game, std::move(order)).outcome == ThinkOutcome::Quit) std::exit(0);
    }

    // Reports a finished game once.
    bool announce_if_over() {
        const char* result = game.game_result();
        if (result == nullptr) return false;
        std::printf("%s\n", result);
        talk.game_over = true;
        talk.think_now = false;
        return true;
    }

    // The reply expected after the engine's move `played`, just played: the second move of the last
    // line when that starts with the move, the reply the interface was shown; else the one
    // predict_reply finds.
    void remember_expected_reply(const char* played) {
        talk.expected[0] = '\0';
        const size_t n = std::strlen(played);
        if (std::strncmp(last_line, played, n) == 0 && last_line[n] == ' ') {
            // Written as the expectation always was: a queen promotion without its letter.
            std::sscanf(last_line + n, "%7s", talk.expected);
            if (std::strlen(talk.expected) == 5 && talk.expected[4] == 'q') talk.expected[4] = '\0';
            return;
        }
        game.predict_reply();
        if (game.expected_from != 0)
            std::snprintf(talk.expected, sizeof talk.expected, "%s",
                          game.move_to_text(game.expected_from, game.expected_to));
        game.expected_from = game.expected_to = 0;
    }

    // Plays and announces the move the search chose.
    void play_engine_move() {
        talk.expected[0] = '\0';
        if (game.best_from == 0) {
            announce_if_over();
            return;
        }
        char text[MOVE_TEXT_SIZE];
        std::snprintf(text, sizeof text, "%s", game.move_text_with_promotion(game.best_from, game.best_to));
        if (!game.play_move(text)) {
            // The search's move is always legal; were it not, the game could not go on.
            std::printf("tellusererror Internal error: %s\n", text);
            talk.game_over = true;
            return;
        }
        std::printf("move %s\n", text);
        game.maybe_save_learn_table(game.engine_colour, game.move_number);
        if (!announce_if_over()) remember_expected_reply(text);
    }

    // A search for the engine's `colour` within the limits the interface set ("sd", "st").
    FrontEndSearch search_order(int colour) {
        last_line[0] = '\0';
        move_now = false;
        ponder_hit = false;
        FrontEndSearch order;
        order.colour = colour;
        order.limits.depth = talk.depth_limit;
        order.limits.exact_clock = true;
        if (talk.move_seconds > 0) {
            const double overhead = static_cast<double>(settings.move_overhead_ms) / 1000.0;
            order.limits.move_seconds = less_overhead(talk.move_seconds, overhead);
        }
        return order;
    }

    // The engine's own move; input that arrives meanwhile may stop it without a move.
    void engine_move() {
        talk.think_now = false;
        FrontEndSearch order = search_order(talk.engine_side);
        if (talk.move_seconds == 0) feed_own_clock();
        search_under_way = true;
        think_or_quit(std::move(order));
        search_under_way = false;
        if (!put_back_line_waiting() || move_now) play_engine_move();
        answer_pending_pings();
    }

    // Thinks on the opponent's time about the expected reply; a hit plays the answer at once.
    // Returns true after a hit, when the engine may ponder again on its new expectation.
    bool ponder_on_expected_reply() {
        if (!game.play_move(talk.expected)) return false;
        FrontEndSearch order = search_order(talk.engine_side);
        order.ponder = true;
        think_or_quit(std::move(order));
        if (ponder_hit && !put_back_line_waiting()) {
            play_engine_move();
            return true;
        }
        // A miss, a command or the depth limit: back to the real position, then the waiting input.
        game.take_back_move();
        game.engine_plays(talk.engine_side);
        return false;
    }

    // Searches the position until input changes or ends the analysis.
    void analyse() {
        FrontEndSearch order = search_order(game.real_game.side_to_move);
        order.limits.depth = 0;
        order.limits.move_seconds = 0;
        order.limits.infinite = true;
        order.limits.learn = false;  // analysis is no game of the engine's
        think_or_quit(std::move(order));
        if (!put_back_line_waiting()) talk.analysis_done = true;
    }

    // ---- Commands between searches --------------------------------------------------------------------

    void new_position_state() {
        talk.game_over = false;
        talk.analysis_done = false;
        talk.expected[0] = '\0';
    }

    void user_move(const char* text) {
        const char* move = move_of(text);
        // An interface loads a whole game in force mode, or walks through one in analysis, past a
        // repetition or the fifty-move limit: the moves go on being taken there.
        const bool loading = talk.engine_side == NO_SIDE || talk.analysing;
        const bool was_over = talk.game_over;
        if ((was_over && !loading) || !game.play_move(move)) {
            std::printf("Illegal move: %s\n", move);
            return;
        }
        talk.analysis_done = false;
        talk.expected[0] = '\0';
        // A game already over is not claimed again at every move loaded after it.
        if (was_over) {
            talk.game_over = game.game_result() != nullptr;
            return;
        }
        if (announce_if_over()) return;
        if (talk.engine_side == game.real_game.side_to_move && !talk.analysing) talk.think_now = true;
    }

    void take_back(int plies) {
        for (int i = 0; i < plies; ++i)
            if (!game.take_back_move()) break;
        talk.game_over = game.game_result() != nullptr;
        talk.analysis_done = false;
        talk.expected[0] = '\0';
        talk.think_now = false;
    }

    void handle(char* text) {
        if (answer_at_once(text)) return;
        if (is_command(text, "quit")) std::exit(0);
        if (is_command(text, "new")) {
            game.start_new_game(BLACK);
            game.make_tables_resident();
            new_position_state();
            talk.engine_side = BLACK;
            talk.think_now = false;
            talk.depth_limit = 0;
            talk.own_seconds = game.time_control().base_seconds;
        } else if (is_command(text, "setboard")) {
            if (const char* fault = game.set_up_position(argument(text))) {
                std::printf("tellusererror Illegal position: %s\n", fault);
                return;
            }
            new_position_state();
            talk.think_now = false;
            talk.game_over = game.game_result() != nullptr;
        } else if (is_command(text, "force")) {
            talk.engine_side = NO_SIDE;
            talk.think_now = false;
        } else if (is_command(text, "go")) {
            talk.engine_side = game.real_game.side_to_move;
            talk.think_now = !talk.game_over;
            // A finished game gets its result again rather than silence.
            if (talk.game_over && game.game_result() != nullptr) std::printf("%s\n", game.game_result());
        } else if (is_command(text, "playother")) {
            talk.engine_side = game.real_game.side_to_move ^ 1;
            talk.think_now = false;
        } else if (is_command(text, "usermove") || looks_like_move(text)) {
            user_move(text);
        } else if (is_command(text, "option")) {
            set_option(text);
        } else if (is_command(text, "level")) {
            set_level(text);
        } else if (is_command(text, "memory")) {
            set_memory(text);
        } else if (is_command(text, "cores")) {
            set_cores(text);
        } else if (is_command(text, "egtpath")) {
            set_egtpath(text);
        } else if (is_command(text, "st")) {
            long long seconds = 0;
            if (read_clamped_number(argument(text), 1, MAX_SECONDS, seconds))
                talk.move_seconds = static_cast<double>(seconds);
        } else if (is_command(text, "sd")) {
            long long depth = 0;
            if (read_clamped_number(argument(text), 1, MAX_DEPTH, depth))
                talk.depth_limit = static_cast<int>(depth);
        } else if (is_command(text, "result")) {
            talk.game_over = true;
            talk.think_now = false;
        } else if (is_command(text, "undo")) {
            take_back(1);
        } else if (is_command(text, "remove")) {
            take_back(2);
        } else if (is_command(text, "analyze")) {
            talk.analysing = true;
            talk.analysis_done = false;
            talk.think_now = false;
        } else if (is_command(text, "exit")) {
            talk.analysing = false;
        } else if (is_command(text, "white") || is_command(text, "black") || std::strcmp(text, "?") == 0) {
            // Colours come from "go" and "playother"; "?" with nothing to stop needs no answer.
        } else {
            std::printf("Error (unknown command): %s\n", text);
        }
    }

    // "egtpath syzygy PATH": the folders (separated by ':') of the Syzygy tables the search probes.
    void set_egtpath(const char* text) {
        const char* kind = argument(text);
        if (!tablebases_built() || !is_command(kind, "syzygy")) {
            std::printf("Error (unknown tablebase kind): %s\n", text);
            return;
        }
        set_tablebase_path(argument(kind), voice);
    }

    // "memory N": the engine may take N MiB in all. The transposition table gets what the fixed
    // tables leave, at least 1 MiB; when that cannot be had the old table stays.
    void set_memory(const char* text) {
        long long total = 0;
        if (!read_clamped_number(argument(text), 0, MAX_MEMORY_MIB, total)) {
            std::printf("Error (memory takes a number of MiB): %s\n", text);
            return;
        }
        // A size refused leaves the old table, and with it the memory that table was sized from.
        const long long kept = talk.memory_mib;
        talk.memory_mib = total;
        if (!size_table(text)) talk.memory_mib = kept;
    }

    // The table's share of the memory last given: what the fixed tables (and the helper threads'
    // records) leave. False, named in an error line, when that table cannot be had.
    bool size_table(const char* text) {
        const long long total = talk.memory_mib;
        const long long fixed = static_cast<long long>(game.fixed_tables_mib());
        const long long most = static_cast<long long>(Game::MAX_TABLE_MIB);
        const long long table = total - fixed < 1 ? 1 : total - fixed > most ? most : total - fixed;
        if (game.resize_table(static_cast<uint64_t>(table))) return true;
        std::printf("Error (not enough memory for a %lld MiB table): %s\n", table, text);
        return false;
    }

    // "cores N": search with N threads. The memory given before is shared out again: each helper
    // thread's record comes out of it.
    void set_cores(const char* text) {
        long long cores = 0;
        if (!read_clamped_number(argument(text), 1, Game::MAX_THREADS, cores)) {
            std::printf("Error (cores takes 1 to %d): %s\n", Game::MAX_THREADS, text);
            return;
        }
        if (!game.set_threads(static_cast<int>(cores)))
            std::printf("Error (cannot start %lld threads; searching with %d): %s\n", cores, game.threads(),
                        text);
        if (talk.memory_mib >= 0) size_table(text);
    }

    // The next command (one that stopped a search comes back first).
    void next_command() {
        read_input_line_or_exit(line, LINE_SIZE);
        handle(line);
    }

    [[noreturn]] void run() {
        // A fresh conversation, whatever ran before in this process.
        talk = Conversation{};
        settings = FrontEndSettings{};
        move_now = ponder_hit = search_under_way = false;
        pending_ping_count = 0;
        // Pondering is this conversation's own switch ("hard", "easy").
        start_conversation(
            game, [this] { search_input(); },
            [this](const IterationReport& report) { print_thinking(report); });
        send_features();
        game.make_tables_resident();
        // The game start before the hand-over has prepared the tables; "new" follows anyway.
        game.set_initial_position(BLACK);
        new_position_state();
        for (;;) {
            if (talk.analysing && !talk.analysis_done && !talk.game_over) {
                analyse();
            } else if (talk.think_now && !talk.game_over && talk.engine_side == game.real_game.side_to_move) {
                engine_move();
                // Ponder while the opponent thinks, unless a command is already waiting.
                while (!put_back_line_waiting() && settings.ponder && !talk.game_over &&
                       talk.expected[0] != '\0' && talk.engine_side != NO_SIDE &&
                       game.real_game.side_to_move != talk.engine_side && !input_line_ready())
                    if (!ponder_on_expected_reply()) break;
            }
            next_command();
        }
    }
};

}  // namespace

void run_xboard2(Game& game) { run_held_conversation<XBoard2Session>(game); }

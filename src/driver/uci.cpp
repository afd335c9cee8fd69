// The Universal Chess Interface: entered when the first line the engine reads is "uci", it owns the
// conversation from then on. Positions, moves, thinking and the clock go through the shared game
// state and search control; this file only turns commands into those calls and prints the answers.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "book/book.h"
#include "book/polyglot.h"
#include "control/control.h"
#include "control/numbers.h"
#include "control/strength.h"
#include "control/time_manager.h"
#include "control/wdl.h"
#include "driver/conversation.h"
#include "driver/driver.h"
#include "driver/line_check.h"
#include "driver/options.h"
#include "game/front_end_search.h"
#include "game/game.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "position/tt.h"
#include "position/types.h"
#include "search/search_thread.h"
#include "search/tablebase.h"

namespace {

constexpr const char* AUTHOR = "the Tessaline developers";
constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr int LINE_SIZE = PROTOCOL_LINE_SIZE;
constexpr int MAX_WORDS = LINE_SIZE / 2 + 1;   // every word takes a character and a blank
constexpr int MAX_GAME_PLIES = LINE_SIZE / 5;  // "e2e4 " is the shortest a move can be
constexpr int MOVE_TEXT_SIZE = 6;              // "e7e8q" and its terminator
constexpr int FEN_TEXT_SIZE = FEN_MAX_LENGTH + 1;

// Bounds of the numbers of "go"; beyond them a value saturates.
constexpr long long MAX_MILLISECONDS = 1000000000LL;  // eleven days: as good as endless
constexpr long long MAX_MOVES_TO_GO = 1000;
constexpr long long MAX_DEPTH = 49;  // deepest printed depth a search reaches
constexpr long long MAX_NODES = LLONG_MAX;
constexpr long long MAX_MATE_MOVES = (MAX_DEPTH - 1) / 2;  // a mate in N is seen at depth 2N + 1
constexpr int MAX_SEARCH_MOVES = 128;                      // more than any position has legal moves

// A table result is shown as other engines show it: 20000 centipawns less the plies to the position
// the tables hold.
constexpr int TB_SHOWN_WIN = 20000;
// The root move being searched is shown from this far into a search on: a short search would only
// print more lines.
constexpr int CURRMOVE_AFTER_MS = 1000;

// What the current position command asked for: the start and the moves played from it.
struct GameLine {
    bool startpos = true;
    char fen[FEN_TEXT_SIZE] = "";  // fields joined by one blank
    int plies = 0;
    char moves[MAX_GAME_PLIES][MOVE_TEXT_SIZE];
};

// The numbers and words of one "go"; a clock of -1 was not given.
struct GoRequest {
    long long clock_ms[2] = {-1, -1};  // by colour: wtime, btime
    long long increment_ms[2] = {0, 0};
    long long moves_to_go = 0;  // 0: no control ahead (sudden death)
    long long depth = 0;
    long long nodes = 0;
    long long move_ms = 0;
    long long mate = 0;  // moves; 0: no mate search
    bool infinite = false;
    bool ponder = false;
    // "searchmoves": the root moves to choose from, as the interface wrote them.
    int search_moves = 0;
    char search_move[MAX_SEARCH_MOVES][MOVE_TEXT_SIZE];
};

// The search running now.
struct Search {
    GoRequest request;
    bool timed = false;           // a clock or a move time limits it
    bool stop_requested = false;  // "stop", or a command that must wait for the search
    int start_ms = 0;             // for the time and speed of the info lines
    // The first two moves of the last reported line that had two: a reply to ponder on when the
    // final line is cut short after its first move.
    char line_move[MOVE_TEXT_SIZE] = "";
    char line_reply[MOVE_TEXT_SIZE] = "";
    // The last reported line as printed, with its depth and score, for the line sent with the move.
    char last_line[MAX_PLY * 8] = "";
    int last_depth = 0;
    int last_sel_depth = 0;
    int last_score = 0;
    ScoreBound last_bound = ScoreBound::Exact;
    bool reported = false;
    // Totals when the search ended (nodes and time since its start or the ponder hit).
    long long total_ms = 0;
    int64_t total_nodes = 0;
};

constexpr const char* COMMANDS[] = {"uci",      "debug", "isready", "setoption", "register", "ucinewgame",
                                    "position", "go",    "stop",    "ponderhit", "quit"};

struct UciSession {
    Game& game;
    explicit UciSession(Game& record) : game(record) {}

    // ---- The conversation's state; the position itself is the shared game state -------------------

    FrontEndSettings options;
    bool debug_mode = false;
    Voice voice{"info string "};

    GameLine on_board;  // the line whose position stands on the board
    GameLine wanted;    // the line being set up

    Search search;

    char line[LINE_SIZE];
    char search_line[LINE_SIZE];
    char words_text[LINE_SIZE];
    const char* words[MAX_WORDS];

    // ---- Words ------------------------------------------------------------------------------------

    bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

    // Splits a copy of text into words at runs of blanks (any white space, as the protocol allows).
    // Returns the number of words; more than MAX_WORDS cannot fit a line.
    int split_words(const char* text) {
        std::snprintf(words_text, sizeof words_text, "%s", text);
        int count = 0;
        char* p = words_text;
        for (;;) {
            while (*p != '\0' && is_blank(*p)) *p++ = '\0';
            if (*p == '\0' || count == MAX_WORDS) return count;
            words[count++] = p;
            while (*p != '\0' && !is_blank(*p)) ++p;
        }
    }

    bool same_word(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

    // Appends word to text (of `size` bytes), after a blank unless text is empty; false, leaving text
    // as it was, when it does not fit.
    bool append_word(char* text, size_t size, const char* word) {
        const size_t used = std::strlen(text);
        const size_t gap = used > 0 ? 1 : 0;
        const size_t n = std::strlen(word);
        if (used + gap + n + 1 > size) return false;
        if (gap != 0) text[used] = ' ';
        std::memcpy(text + used + gap, word, n + 1);
        return true;
    }

    bool is_command_word(const char* word) {
        for (const char* command : COMMANDS)
            if (same_word(word, command)) return true;
        return false;
    }

    // Index of the command word of a line of `count` words: unknown words before it are ignored, as
    // the protocol asks, each with a note. -1 when the line holds no command.
    int find_command(int count) {
        for (int i = 0; i < count; ++i) {
            if (is_command_word(words[i])) return i;
            std::printf("info string unknown command %s ignored\n", words[i]);
        }
        return -1;
    }

    // ---- Output -------------------------------------------------------------------------------------

    void print_remark(const char* text) { std::printf("info string %s\n", text); }

    // "cp S" or "mate M" (moves, negative when the side to move is mated) for a score of the engine,
    // which is the side to move, followed by the bound word when the score is only a bound.
    void score_text(int score, char* out, size_t size, ScoreBound bound = ScoreBound::Exact) {
        if (const int moves = mate_moves(score); moves != 0) {
            std::snprintf(out, size, "mate %d", moves);
        } else if (score >= TB_WIN_BOUND && tablebase_largest() > 0) {
            std::snprintf(out, size, "cp %d", TB_SHOWN_WIN - (TB_WIN - score));
        } else if (score <= -TB_WIN_BOUND && tablebase_largest() > 0) {
            std::snprintf(out, size, "cp %d", -TB_SHOWN_WIN + (TB_WIN + score));
        } else {
            std::snprintf(out, size, "cp %d", score);
        }
        if (bound != ScoreBound::Exact) {
            const size_t used = std::strlen(out);
            std::snprintf(out + used, size - used,
                          bound == ScoreBound::Lower ? " lowerbound" : " upperbound");
        }
        if (options.show_wdl) {
            const WdlPermille wdl = wdl_of_shown_score(score, game.root_in_tables, board_material(game));
            const size_t used = std::strlen(out);
            std::snprintf(out + used, size - used, " wdl %d %d %d", wdl.win, wdl.draw, wdl.loss);
        }
    }

    // " tbhits N" while tables are loaded, else nothing.
    void tbhits_text(char* out, size_t size) {
        if (tablebase_largest() > 0)
            std::snprintf(out, size, " tbhits %lld", static_cast<long long>(game.searched_tb_hits()));
        else
            out[0] = '\0';
    }

    // The thinking line's moves as a strict client accepts them: legal, with the promotion letter the
    // protocol wants ("e7e8q"), nothing after a mate, and completed from the table.
    char pv_text[MAX_PLY * 8];

    // Keeps the first two moves of the PV text when it has both.
    void remember_line_start() {
        char first[MOVE_TEXT_SIZE] = "", second[MOVE_TEXT_SIZE] = "";
        if (std::sscanf(pv_text, "%5s %5s", first, second) != 2) return;
        std::memcpy(search.line_move, first, sizeof first);
        std::memcpy(search.line_reply, second, sizeof second);
    }

    void print_info(const IterationReport& report) {
        const long long ms = clock_ms() - search.start_ms;
        const long long nps = ms > 0 ? static_cast<long long>(report.nodes) * 1000 / ms : 0;
        char score[64];
        score_text(report.score, score, sizeof score, report.bound);
        char tbhits[24];
        tbhits_text(tbhits, sizeof tbhits);
        char line_rank[24] = "";
        if (report.line > 0) std::snprintf(line_rank, sizeof line_rank, " multipv %d", report.line);
        complete_line(game, report.pv, pv_text, sizeof pv_text);
        // The best line is the one the move comes from.
        if (report.line <= 1) {
            remember_line_start();
            std::memcpy(search.last_line, pv_text, sizeof pv_text);
            search.last_depth = report.iteration - 1;
            search.last_sel_depth = report.sel_depth;
            search.last_score = report.score;
            search.last_bound = report.bound;
            search.reported = true;
        }
        std::printf("info depth %d seldepth %d%s score %s nodes %lld nps %lld hashfull %d%s time %lld%s%s\n",
                    report.iteration - 1, report.sel_depth, line_rank, score,
                    static_cast<long long>(report.nodes), nps, game.tt->hashfull(), tbhits, ms,
                    pv_text[0] != '\0' ? " pv " : "", pv_text);
    }

    // The root move the search starts on, once the search has run long enough for it to be news.
    void print_root_move(const RootMoveReport& report) {
        if (clock_ms() - search.start_ms < CURRMOVE_AFTER_MS) return;
        std::printf("info currmove %s currmovenumber %d\n",
                    game.move_text_with_promotion(report.from, report.to), report.number);
    }

    // " multipv 1" on the lines of the best move while several lines are shown, else nothing.
    const char* best_line_rank() { return options.lines > 1 ? " multipv 1" : ""; }

    bool reported_line_starts_with(const char* best) {
        const size_t n = std::strlen(best);
        return search.reported && std::strncmp(search.last_line, best, n) == 0 &&
               (search.last_line[n] == ' ' || search.last_line[n] == '\0');
    }

    // A reply the search expected to `best` apart from the last reported line: the second move of
    // the search's own line when that starts with the move (an iteration that chose it and stopped
    // before its line was reported), else of an earlier reported line of the move; "" when there is
    // none. It may not be legal.
    void searched_reply(const char* best, char (&reply)[MOVE_TEXT_SIZE]) {
        reply[0] = '\0';
        if (game.pv_from[1][1] == game.best_from && game.pv_to[1][1] == game.best_to &&
            game.pv_from[1][2] != 0)
            std::snprintf(reply, sizeof reply, "%s", game.move_to_text(game.pv_from[1][2], game.pv_to[1][2]));
        else if (std::strcmp(search.line_move, best) == 0)
            std::memcpy(reply, search.line_reply, sizeof reply);
    }

    // The line sent with the move, so that the last line a client sees starts with the move played:
    // the last reported line when it does; else the move and the reply the search expected to it (a
    // book move, a forced move, a search stopped before its first line or one whose last iteration
    // changed its mind), or the move alone where that reply is not legal, completed from the table.
    // Returns whether it is the reported line.
    bool line_of_move(const char* best, char (&line)[MAX_PLY * 8]) {
        if (reported_line_starts_with(best)) {
            std::memcpy(line, search.last_line, sizeof line);
            return true;
        }
        char reply[MOVE_TEXT_SIZE];
        searched_reply(best, reply);
        char moves[2 * MOVE_TEXT_SIZE + 1];
        std::snprintf(moves, sizeof moves, "%s %s", best, reply);
        if (reply[0] == '\0' || complete_line(game, moves, line, sizeof line) < 2)
            complete_line(game, best, line, sizeof line);
        return false;
    }

    // The move to ponder on, as text in the position after the move `best` (with a promotion letter
    // when it promotes), or "" when there is none it could play: the second move of `line`, the line
    // sent with the move, so that the client ponders on the reply it was shown. Only where that line
    // stops after the move (the table knew nothing after it) is it the reply searched_reply finds.
    void expected_reply(const char* best, const char* line, char (&reply)[MOVE_TEXT_SIZE]) {
        char first[MOVE_TEXT_SIZE];
        if (std::sscanf(line, "%5s %5s", first, reply) == 2) return;
        searched_reply(best, reply);
        if (reply[0] == '\0') return;
        // Only a reply that is legal after the move is worth offering, with its promotion letter.
        char moves[2 * MOVE_TEXT_SIZE + 1], kept[4 * MOVE_TEXT_SIZE];
        std::snprintf(moves, sizeof moves, "%s %s", best, reply);
        if (legal_line(game, moves, kept, sizeof kept) != 2 ||
            std::sscanf(kept, "%5s %5s", first, reply) != 2)
            reply[0] = '\0';
    }

    // The search's totals, which the protocol wants right before the move; with a move, also the line
    // of that move (line_of_move; `reported` when it is the last reported line).
    void print_totals(const char* best = nullptr, const char* line = nullptr, bool reported = false) {
        const long long ms = search.total_ms;
        const long long nps = ms > 0 ? static_cast<long long>(search.total_nodes) * 1000 / ms : 0;
        char tbhits[24];
        tbhits_text(tbhits, sizeof tbhits);
        std::printf("info nodes %lld time %lld nps %lld hashfull %d%s",
                    static_cast<long long>(search.total_nodes), ms, nps, game.tt->hashfull(), tbhits);
        if (best == nullptr) {
            std::printf("\n");
            return;
        }
        // Clients take the score from the last line that has one, and compare its line with the move: the
        // last iteration's; one that changed its mind before it ended, with the score it found so far;
        // or, for a move no search chose (book, forced, stopped at once), depth 1 and an even score.
        // A score the search only bounded says so.
        int depth = 1, sel_depth = 1, value = game.shown_score(0);
        ScoreBound bound = ScoreBound::Exact;
        if (reported) {
            depth = search.last_depth;
            sel_depth = search.last_sel_depth;
            value = search.last_score;
            bound = search.last_bound;
        } else if (search.reported) {
            depth = search.last_depth + 1;
            sel_depth = std::max(depth, game.reached_depth());
            // The open window's limit is no score: then the last iteration's stands.
            const bool real = game.root_score > -MATED_BASE && game.root_score <= MATE_BASE;
            value = real ? game.shown_score(game.root_score) : search.last_score;
            bound = real ? game.shown_bound(game.root_score, game.root_score_bound) : search.last_bound;
        }
        char score[64];
        score_text(value, score, sizeof score, bound);
        std::printf(" depth %d seldepth %d%s score %s pv %s\n", depth, sel_depth, best_line_rank(), score,
                    line);
    }

    // No legal move: mated or stalemated. Said at once, so that an interface drops the lines of the
    // position before; the protocol's null move answers the "go" when the search may end.
    void print_no_move() {
        std::printf("info depth 0%s score %s\n", best_line_rank(),
                    game.side_to_move_in_check() ? "mate 0" : "cp 0");
    }

    // After settle_best_move (and print_no_move where there is no move).
    void announce_best_move() {
        if (game.best_from == 0) {
            print_totals();
            std::printf("bestmove 0000\n");
            return;
        }
        char best[MOVE_TEXT_SIZE];
        std::snprintf(best, sizeof best, "%s", game.move_text_with_promotion(game.best_from, game.best_to));
        char line[MAX_PLY * 8];
        const bool reported = line_of_move(best, line);
        char reply[MOVE_TEXT_SIZE];
        expected_reply(best, line, reply);
        print_totals(best, line, reported);
        if (reply[0] != '\0')
            std::printf("bestmove %s ponder %s\n", best, reply);
        else
            std::printf("bestmove %s\n", best);
    }

    // The size "setoption name Hash" and the count "setoption name Threads" asked for take effect
    // here, once, at the next "isready" or "go" after they changed: the table is taken afresh (empty)
    // and the threads made only then.
    void take_requested_resources() {
        if (options.threads != 0) {
            const int wanted = options.threads;
            options.threads = 0;
            if (!game.set_threads(wanted))
                std::printf("info string cannot start %d threads; it searches with %d\n", wanted,
                            game.threads());
        }
        if (options.hash_mib == 0) return;
        const long long wanted = options.hash_mib;
        options.hash_mib = 0;
        if (!game.resize_table(static_cast<uint64_t>(wanted))) {
            char kept[32];
            size_text(game.tt->bytes(), kept, sizeof kept);
            std::printf("info string not enough memory for a %lld MiB table; it keeps %s\n", wanted, kept);
        }
    }

    // A table's size as the largest unit that counts it whole: "72 MiB", "576 KiB" (a table of 1 MiB
    // asked for holds fewer bytes than that), else bytes.
    void size_text(uint64_t bytes, char* out, size_t size) {
        constexpr uint64_t KIB = 1024, MIB = KIB * KIB;
        const auto whole = [](uint64_t n) { return static_cast<unsigned long long>(n); };
        if (bytes % MIB == 0)
            std::snprintf(out, size, "%llu MiB", whole(bytes / MIB));
        else if (bytes % KIB == 0)
            std::snprintf(out, size, "%llu KiB", whole(bytes / KIB));
        else
            std::snprintf(out, size, "%llu bytes", whole(bytes));
    }

    void say_who_we_are() {
        std::printf("id name %s\n", ENGINE_NAME);
        std::printf("id author %s\n", AUTHOR);
        const OptionContext context = option_context();
        for_each_offered_option(OFFERED_BY_UCI,
                                [&](const EngineOption& option) { announce(option, context); });
        std::printf("uciok\n");
    }

    // "option name ID type T ...", with the default the option has now.
    void announce(const EngineOption& option, const OptionContext& context) {
        const long long shown = option.shown(context);
        switch (option.kind) {
            case OptionKind::Check:
                std::printf("option name %s type check default %s\n", option.name,
                            shown != 0 ? "true" : "false");
                break;
            case OptionKind::Spin:
                std::printf("option name %s type spin default %lld min %lld max %lld\n", option.name, shown,
                            option.min, option.max);
                break;
            case OptionKind::Button:
                std::printf("option name %s type button\n", option.name);
                break;
            case OptionKind::File:
            case OptionKind::Folders:
                std::printf("option name %s type string default <empty>\n", option.name);
                break;
        }
    }

    // ---- Options ------------------------------------------------------------------------------------

    bool read_check_value(const char* value, bool& out) {
        if (same_word_any_case(value, "true")) {
            out = true;
            return true;
        }
        if (same_word_any_case(value, "false")) {
            out = false;
            return true;
        }
        return false;
    }

    // What a setting changes, with notes as info lines; in debug mode what went right is said too.
    OptionContext option_context() {
        voice.debug = debug_mode;
        return {game, options, voice};
    }

    // "setoption name ID [value X]": names are matched whatever their case, words joined by one blank.
    void set_option(int first, int count) {
        if (first >= count || !same_word_any_case(words[first], "name")) {
            std::printf("info string setoption needs a name\n");
            return;
        }
        char name[64] = "";
        char value[LINE_SIZE] = "";  // a file name may be long
        char* field = name;
        for (int i = first + 1; i < count; ++i) {
            if (field == name && same_word_any_case(words[i], "value")) {
                field = value;
                continue;
            }
            // A name or value too long to hold is no option's: it cannot match.
            if (!append_word(field, field == name ? sizeof name : sizeof value, words[i])) field[0] = '?';
        }
        const bool has_value = field == value;
        const EngineOption* option = find_option(OFFERED_BY_UCI, name, true);
        if (option == nullptr) {
            std::printf("info string unknown option %s\n", name);
            return;
        }
        OptionContext context = option_context();
        OptionValue read;
        switch (option->kind) {
            case OptionKind::File:
            case OptionKind::Folders:
                // The protocol writes an empty string as "<empty>".
                read.text = !has_value || same_word(value, "<empty>") ? "" : value;
                break;
            case OptionKind::Button:
                break;
            case OptionKind::Check:
                // Other options' values are short: a longer one matches none.
                if (!has_value || std::strlen(value) >= sizeof name || !read_check_value(value, read.on)) {
                    std::printf("info string option %s takes true or false\n", name);
                    return;
                }
                break;
            case OptionKind::Spin:
                if (!has_value || std::strlen(value) >= sizeof name ||
                    !read_clamped_number(value, option->min, option->max, read.number)) {
                    std::printf("info string option %s takes %lld to %lld%s\n", option->name, option->min,
                                option->max, option->unit);
                    return;
                }
                break;
        }
        option->apply(context, read);
    }

    // ---- Positions ----------------------------------------------------------------------------------

    bool same_start(const GameLine& a, const GameLine& b) {
        return a.startpos == b.startpos && (a.startpos || std::strcmp(a.fen, b.fen) == 0);
    }

    const char* set_up_start(const GameLine& line_of_game) {
        return game.set_up_position(line_of_game.startpos ? START_FEN : line_of_game.fen);
    }

    // Plays the line's moves from `first` on; the index of the first that is not legal, or -1.
    int play_moves(const GameLine& line_of_game, int first) {
        for (int i = first; i < line_of_game.plies; ++i)
            if (!game.play_move(line_of_game.moves[i])) return i;
        return -1;
    }

    // Reads "position startpos|fen FEN [moves M...]" into `wanted`; false, with a note, when the line
    // cannot be one. A word among the moves that cannot be a move ends them: `refused` names it.
    bool read_position(int first, int count, const char*& refused) {
        refused = nullptr;
        int i = first;
        if (i < count && same_word(words[i], "startpos")) {
            wanted.startpos = true;
            wanted.fen[0] = '\0';
            ++i;
        } else if (i < count && same_word(words[i], "fen")) {
            wanted.startpos = false;
            wanted.fen[0] = '\0';
            for (++i; i < count && !same_word(words[i], "moves"); ++i) {
                if (!append_word(wanted.fen, sizeof wanted.fen, words[i])) {
                    std::printf("info string illegal position: the FEN is too long (position unchanged)\n");
                    return false;
                }
            }
        } else {
            std::printf("info string position needs startpos or fen (position unchanged)\n");
            return false;
        }
        wanted.plies = 0;
        if (i < count && same_word(words[i], "moves")) {
            for (++i; i < count; ++i) {
                if (wanted.plies == MAX_GAME_PLIES || std::strlen(words[i]) >= MOVE_TEXT_SIZE) {
                    refused = words[i];
                    break;
                }
                std::snprintf(wanted.moves[wanted.plies++], MOVE_TEXT_SIZE, "%s", words[i]);
            }
        } else if (i < count) {
            std::printf("info string unknown word %s in position (position unchanged)\n", words[i]);
            return false;
        }
        return true;
    }

    // Sets up the wanted line. A line that continues the one on the board only plays its new moves, so
    // the game keeps its search tables, learn table, repetition history and book state as a game
    // played move by move does. A faulty start leaves the position as it was; an illegal move ends the
    // line there, the moves before it kept (as the interface's game has them), and is named.
    void set_position(int first, int count) {
        const char* refused = nullptr;
        if (!read_position(first, count, refused)) return;

        bool continues = same_start(wanted, on_board) && wanted.plies >= on_board.plies;
        for (int i = 0; continues && i < on_board.plies; ++i)
            continues = std::strcmp(wanted.moves[i], on_board.moves[i]) == 0;

        int bad;
        if (continues) {
            bad = play_moves(wanted, on_board.plies);
        } else {
            if (const char* fault = set_up_start(wanted)) {
                std::printf("info string illegal position: %s (position unchanged)\n", fault);
                return;
            }
            bad = play_moves(wanted, 0);
        }
        if (bad >= 0) {
            refused = wanted.moves[bad];
            wanted.plies = bad;
        }
        if (refused != nullptr)
            std::printf("info string illegal move %s: the position is the one before it\n", refused);
        // Only the moves beyond those already on the board need copying.
        const int kept = continues ? on_board.plies : 0;
        on_board.startpos = wanted.startpos;
        std::memcpy(on_board.fen, wanted.fen, sizeof on_board.fen);
        std::memcpy(on_board.moves[kept], wanted.moves[kept],
                    sizeof(wanted.moves[0]) * (wanted.plies - kept));
        on_board.plies = wanted.plies;
    }

    void new_game() {
        game.start_new_game(game.engine_colour);
        game.make_tables_resident();
        on_board.startpos = true;
        on_board.fen[0] = '\0';
        on_board.plies = 0;
    }

    // ---- Searching ----------------------------------------------------------------------------------

    // One number after the word at words[i]; saturated to [lo, hi]. False, with a note, when there is
    // none (the next word is then read as a word of its own).
    bool read_go_number(int& i, int count, long long lo, long long hi, long long& value) {
        if (i + 1 < count && read_clamped_number(words[i + 1], lo, hi, value)) {
            ++i;
            return true;
        }
        std::printf("info string go %s needs a number\n", words[i]);
        return false;
    }

    GoRequest read_go(int first, int count) {
        GoRequest r;
        long long n = 0;
        for (int i = first; i < count; ++i) {
            const char* w = words[i];
            if (same_word(w, "wtime")) {
                if (read_go_number(i, count, 0, MAX_MILLISECONDS, n)) r.clock_ms[WHITE] = n;
            } else if (same_word(w, "btime")) {
                if (read_go_number(i, count, 0, MAX_MILLISECONDS, n)) r.clock_ms[BLACK] = n;
            } else if (same_word(w, "winc")) {
                if (read_go_number(i, count, 0, MAX_MILLISECONDS, n)) r.increment_ms[WHITE] = n;
            } else if (same_word(w, "binc")) {
                if (read_go_number(i, count, 0, MAX_MILLISECONDS, n)) r.increment_ms[BLACK] = n;
            } else if (same_word(w, "movestogo")) {
                if (read_go_number(i, count, 0, MAX_MOVES_TO_GO, n)) r.moves_to_go = n;
            } else if (same_word(w, "depth")) {
                if (read_go_number(i, count, 1, MAX_DEPTH, n)) r.depth = n;
            } else if (same_word(w, "nodes")) {
                if (read_go_number(i, count, 1, MAX_NODES, n)) r.nodes = n;
            } else if (same_word(w, "movetime")) {
                if (read_go_number(i, count, 1, MAX_MILLISECONDS, n)) r.move_ms = n;
            } else if (same_word(w, "infinite")) {
                r.infinite = true;
            } else if (same_word(w, "ponder")) {
                r.ponder = true;
            } else if (same_word(w, "searchmoves")) {
                while (i + 1 < count && std::strlen(words[i + 1]) >= 4 && words[i + 1][0] >= 'a' &&
                       words[i + 1][0] <= 'h' && std::isdigit(static_cast<unsigned char>(words[i + 1][1]))) {
                    ++i;
                    if (r.search_moves < MAX_SEARCH_MOVES && std::strlen(words[i]) < MOVE_TEXT_SIZE)
                        std::memcpy(r.search_move[r.search_moves++], words[i], std::strlen(words[i]) + 1);
                }
            } else if (same_word(w, "mate")) {
                if (read_go_number(i, count, 1, MAX_MATE_MOVES, n)) r.mate = n;
            } else {
                std::printf("info string unknown word %s in go ignored\n", w);
            }
        }
        return r;
    }

    // The interface's clock for the side to move, as the engine's budgets, less the move overhead.
    void feed_own_clock() {
        const int own = game.real_game.side_to_move;
        use_move_time(game, {static_cast<double>(search.request.clock_ms[own]) / 1000.0,
                             static_cast<double>(search.request.increment_ms[own]) / 1000.0,
                             static_cast<int>(search.request.moves_to_go),
                             static_cast<double>(options.move_overhead_ms) / 1000.0, options.ponder});
        if (debug_mode)
            std::printf("info string budgets soft %.3f main %.3f cap %.3f s\n", game.soft_budget,
                        game.time_budget, game.time_cap);
    }

    // "ponderhit" inside the ponder search: the interface's clock runs for the engine from now.
    void ponder_hit() {
        const int pondered_seconds = (clock_ms() - game.last_tick_ms) / 1000;
        if (search.request.move_ms == 0 && search.request.clock_ms[game.real_game.side_to_move] >= 0)
            feed_own_clock();
        game.ponder_hit_now();
        search.start_ms = clock_ms();
        // After a ponder longer than the whole budget the search is deep already: play at once.
        if (search.timed && pondered_seconds > game.time_budget) stop_search(game);
    }

    // A command that must wait for the search to end: it is put back into the input and read again
    // once the search has stopped.
    void defer_and_stop(const char* text) {
        defer_until_search_ends(game, text);
        search.stop_requested = true;
    }

    // The input hook: a whole line is waiting while the engine searches.
    void search_input() {
        if (!read_line_in_search(game, search_line, LINE_SIZE)) return;
        const int count = split_words(search_line);
        const int at = find_command(count);
        if (at < 0) return;
        const char* command = words[at];
        if (same_word(command, "isready")) {
            std::printf("readyok\n");
        } else if (same_word(command, "stop")) {
            search.stop_requested = true;
            stop_search(game);
        } else if (same_word(command, "ponderhit")) {
            if (game.pondering == 1) ponder_hit();
        } else if (same_word(command, "quit")) {
            quit_program();
        } else if (same_word(command, "debug")) {
            debug_mode = at + 1 >= count || !same_word(words[at + 1], "off");
        } else {
            // Everything else waits for the search to end, and ends it.
            defer_and_stop(search_line);
        }
    }

    // After a search that ended by itself where the protocol wants the engine to wait ("go infinite",
    // a ponder search before "ponderhit"): reads until "stop" or "ponderhit" releases the move.
    void wait_for_release(bool ponder_pending) {
        for (;;) {
            read_input_line_or_exit(search_line, LINE_SIZE);
            const int count = split_words(search_line);
            const int at = find_command(count);
            if (at < 0) continue;
            const char* command = words[at];
            if (same_word(command, "isready")) {
                std::printf("readyok\n");
            } else if (same_word(command, "stop") || (ponder_pending && same_word(command, "ponderhit"))) {
                return;
            } else if (same_word(command, "ponderhit")) {
                // Not pondering: nothing to turn into a normal search.
            } else if (same_word(command, "quit")) {
                std::exit(0);
            } else if (same_word(command, "debug")) {
                debug_mode = at + 1 >= count || !same_word(words[at + 1], "off");
            } else {
                put_back_input_line(search_line);
                return;
            }
        }
    }

    // "searchmoves": is the root move (from, to) one the interface listed? A promotion may be listed
    // with or without its queen letter.
    bool listed_root_move(int from, int to) {
        const char* move = game.move_text_with_promotion(from, to);
        const size_t n = std::strlen(move);
        for (int i = 0; i < search.request.search_moves; ++i) {
            const char* listed = search.request.search_move[i];
            if (std::strcmp(listed, move) == 0 ||
                (n == 5 && std::strncmp(listed, move, 4) == 0 && listed[4] == '\0'))
                return true;
        }
        return false;
    }

    // The search the request of this "go" asks for, in the position on the board (search.timed set).
    FrontEndSearch search_of(const GoRequest& r) {
        FrontEndSearch order;
        order.colour = game.real_game.side_to_move;
        order.ponder = r.ponder;
        order.strength = &options.strength;
        order.forget_last_line = true;
        SearchLimits& limits = order.limits;
        limits.depth = static_cast<int>(r.depth);
        limits.nodes = r.nodes;
        limits.exact_clock = true;
        limits.lines = options.lines;
        // OwnBook off, or a mate to find: no book for this search; the game's book state is kept for
        // when it is on again.
        limits.book = options.own_book && r.mate == 0;
        // "go infinite" is analysis: what it finds is no result of the engine's games.
        limits.learn = !r.infinite;
        if (r.search_moves > 0)
            limits.root_filter = [this](int from, int to) { return listed_root_move(from, to); };
        if (r.move_ms > 0) {
            const long long ms = less_overhead(r.move_ms, options.move_overhead_ms);
            limits.move_seconds = static_cast<double>(std::max(ms, 1LL)) / 1000.0;
        }
        // Without a clock only depth, nodes or "stop" end the search.
        limits.infinite = r.infinite || !search.timed;
        if (r.mate > 0) {
            // A mate in N is seen by the iteration of depth 2N + 1; the search stops at the first mate
            // score, or when that depth is done without one. Time, when given, still limits it.
            const int mate_depth = static_cast<int>(2 * r.mate + 1);
            if (limits.depth == 0 || limits.depth > mate_depth) limits.depth = mate_depth;
            if (!r.infinite && !search.timed) {
                limits.infinite = false;
                limits.move_seconds = static_cast<double>(MAX_MILLISECONDS) / 1000.0;
            }
        }
        return order;
    }

    void go(int first, int count) {
        take_requested_resources();
        search = Search{};
        search.request = read_go(first, count);
        const GoRequest& r = search.request;
        search.timed = r.move_ms > 0 || r.clock_ms[game.real_game.side_to_move] >= 0;
        // A ponder search takes its clock at the hit.
        if (r.move_ms == 0 && search.timed && !r.ponder) feed_own_clock();

        search.start_ms = clock_ms();
        const FrontEndSearchEnd end = search_for_front_end(game, search_of(r));
        // "quit" or the end of input read during the search ends the program here.
        if (end.outcome == ThinkOutcome::Quit) std::exit(0);
        search.total_ms = clock_ms() - search.start_ms;
        search.total_nodes = game.searched_nodes();
        settle_best_move(game);
        if (game.best_from == 0) print_no_move();

        if (!search.stop_requested && (r.infinite || end.still_pondering))
            wait_for_release(end.still_pondering);
        announce_best_move();
        if (!end.still_pondering && !r.infinite) game.maybe_save_learn_table(game.engine_colour, game.move_number);
    }

    // ---- Commands between searches ------------------------------------------------------------------

    void handle(const char* text) {
        if (std::strlen(text) >= LINE_SIZE - 1) {
            std::printf("info string line longer than %d characters ignored\n", LINE_SIZE - 2);
            return;
        }
        const int count = split_words(text);
        const int at = find_command(count);
        if (at < 0) return;
        const char* command = words[at];
        if (same_word(command, "uci")) {
            say_who_we_are();
        } else if (same_word(command, "debug")) {
            debug_mode = at + 1 >= count || !same_word(words[at + 1], "off");
        } else if (same_word(command, "isready")) {
            take_requested_resources();
            std::printf("readyok\n");
        } else if (same_word(command, "setoption")) {
            set_option(at + 1, count);
        } else if (same_word(command, "register")) {
            // Nothing to register: every feature is there.
        } else if (same_word(command, "ucinewgame")) {
            new_game();
        } else if (same_word(command, "position")) {
            set_position(at + 1, count);
        } else if (same_word(command, "go")) {
            go(at + 1, count);
        } else if (same_word(command, "quit")) {
            std::exit(0);
        }
        // "stop" and "ponderhit" with no search running: nothing to do.
    }

    // The next command (one that stopped a search comes back first).
    void next_command() {
        read_input_line_or_exit(line, LINE_SIZE);
        handle(line);
    }

    [[noreturn]] void run() {
        options = FrontEndSettings{};
        debug_mode = false;
        // Pondering happens only when the interface says "go ponder".
        start_conversation(
            game, [this] { search_input(); }, [this](const IterationReport& report) { print_info(report); });
        say_who_we_are();
        game.make_tables_resident();
        game.root_move_hook = [this](const RootMoveReport& report) { print_root_move(report); };
        game.think_remark_hook = [this](const char* text) { print_remark(text); };
        // The game start has just prepared the tables, the learn table and the book.
        game.set_up_position(START_FEN);
        on_board.startpos = true;
        on_board.plies = 0;
        for (;;) next_command();
    }
};

}  // namespace

void run_uci(Game& game) { run_held_conversation<UciSession>(game); }

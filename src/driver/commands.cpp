// The pre-game interpreter: set-up commands, colour, time control, force mode, until the engine is
// to move.
#include <cstdlib>
#include <cstring>

#include "control/control.h"
#include "control/numbers.h"
#include "driver/driver.h"
#include "position/board.h"
#include "position/make.h"
#include "position/types.h"

namespace {

// Seconds each move entered in force mode costs the clock.
constexpr double FORCE_MOVE_CHARGE = 0.1;
// Moves per period assumed by an increment control.
constexpr int INCREMENT_CONTROL_MOVES = 120;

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
    long long minutes = 0;
    const bool have_minutes = read_clamped_number(b_text, -MAX_BASE_MINUTES, MAX_BASE_MINUTES, minutes);
    if (moves != 0) {
        moves_per_control = static_cast<int>(moves);
        increment_mode = 0;
    } else {
        moves_per_control = INCREMENT_CONTROL_MOVES;
        increment_mode = 1;
        long long increment = 0;
        if (read_clamped_number(next_field(b_text), -MAX_INCREMENT_SECONDS, MAX_INCREMENT_SECONDS, increment))
            increment_seconds = static_cast<int>(increment);
    }
    if (have_minutes) {
        base_minutes = static_cast<int>(minutes);
        clock_seconds = static_cast<double>(minutes) * 60.0;
    }
}

// A force-mode move text may name any cell number; only moves between playing squares, or castles,
// are put on the board.
bool on_board(int sq) { return sq >= FIRST_SQUARE && sq <= LAST_SQUARE && board[sq] != BORDER; }
// White's castle moves the piece-list entries of its king and rook, so both must stand at home (a
// second "O-O" would otherwise send the list scan past the end of the list).
bool appliable(int from, int to) {
    if (from == to) {
        if (from == CASTLE_WHITE_KING_SIDE) return board[25] == ENGINE_KING && board[28] == ENGINE_ROOK;
        if (from == CASTLE_WHITE_QUEEN_SIDE) return board[25] == ENGINE_KING && board[21] == ENGINE_ROOK;
        return from == 1 || from == 2;
    }
    return on_board(from) && on_board(to);
}

// Force mode: the board stands with white as the engine side and engine_colour says who moves
// (0 white, 1 black). The move is applied without any legality check.
void enter_forced_move(char* line) {
    // 1. Parse in white's orientation, whoever moves.
    const int side = engine_colour;
    engine_colour = 0;
    parse_move(line, opponent_from, opponent_to);
    engine_colour = side;
    int from = opponent_from;
    int to = opponent_to;

    // 3. The parser's castle codes are the opponent's (black's); white castles as the engine.
    if (from < 5 && side == 0) {
        from += 128;
        to += 128;
    }
    if (!appliable(from, to)) return;

    // 2. Each entered move costs the clock a little.
    clock_seconds -= FORCE_MOVE_CHARGE;

    // 4. En passant: a pawn moving diagonally onto an empty square takes the pawn beside it.
    if (from != to) {
        if (board[from] == ENGINE_PAWN && board[to] == EMPTY && (to - from == 9 || to - from == 11))
            board[to - 10] = EMPTY;
        if (board[from] == OPPONENT_PAWN && board[to] == EMPTY && (to - from == -9 || to - from == -11))
            board[to + 10] = EMPTY;
    }

    // 5-6. Play it and hand the move to the other side.
    apply_game_move(from, to);
    if (side == 1) {
        ++move_number;
        engine_colour = 0;
    } else {
        engine_colour = 1;
    }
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

}  // namespace

void pregame_commands() {
    // 1. The engine plays black unless told otherwise.
    engine_colour = 1;
    new_game_setup();
    force_mode = 0;

    char line[COMMAND_LINE_SIZE];
    for (;;) {
        read_input_line_or_exit(line, COMMAND_LINE_SIZE);

        // 2.1-2.4. Time control, quitting, pondering switch, protocol lines with nothing to do.
        if (starts_with(line, "level")) {
            set_level(line);
            continue;
        }
        if (starts_with(line, "quit")) std::exit(0);
        if (starts_with(line, "easy")) {
            ponder_enabled = 0;
            continue;
        }
        if (starts_with(line, "hard")) {
            ponder_enabled = 1;
            continue;
        }
        if (starts_with(line, "time") || starts_with(line, "otim") || starts_with(line, "post") ||
            starts_with(line, "random") || starts_with(line, "computer"))
            continue;

        // 2.5. "white": white is to move, so the engine plays black; "black" the other way round.
        if (std::strcmp(line, "white") == 0 || std::strcmp(line, "black") == 0) {
            if (force_mode == 0) {
                engine_colour = line[0] == 'w' ? 1 : 0;
                new_game_setup();
            }
            continue;
        }

        // 2.6. Force mode starts from the initial position, white to move.
        if (starts_with(line, "for")) {
            engine_colour = 0;
            new_game_setup();
            force_mode = 1;
            continue;
        }

        // 2.7. The engine takes the side to move.
        if (std::strcmp(line, "go") == 0) {
            if (force_mode == 0) {
                engine_colour = engine_colour == 0 ? 1 : 0;
                new_game_setup();
                return;
            }
            force_mode = 0;
            // Black to move: turn the board so the engine's pieces stand at the bottom.
            if (engine_colour == 1) reorient_board();
            return;
        }

        // An interface that speaks the second protocol version gets that conversation from here on;
        // "protover 1" (or none) keeps this one.
        long long version = 0;
        if (starts_with(line, "protover") && read_clamped_number(line + 8, 0, 1000, version) && version >= 2)
            run_xboard2();

        // A UCI interface says "uci" first of all; from then on the conversation is UCI's.
        if (input_lines_read() == 1 && is_uci_greeting(line)) run_uci();

        // 2.8. Anything else is a move text; every such line joins the history.
        build_opponent_move_list();
        store_snapshot();
        if (force_mode != 0) {
            enter_forced_move(line);
            continue;
        }
        parse_move(line, opponent_from, opponent_to);
        if (is_listed_opponent_move()) {
            apply_game_move(opponent_from, opponent_to);
            return;
        }
    }
}

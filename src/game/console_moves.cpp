// The console's move text in (with the commands a running game understands), the board diagram,
// the help text and the take-back words.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/control.h"
#include "control/numbers.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/position.h"
#include "position/types.h"
#include "search/search_thread.h"

namespace {

// Opponent castle codes at game level (king's squares in the comments: opponent black / white).
constexpr int OPPONENT_CASTLE_BLACK_KING_SIDE = 1;   // 95 -> 97
constexpr int OPPONENT_CASTLE_BLACK_QUEEN_SIDE = 2;  // 95 -> 93
constexpr int OPPONENT_CASTLE_WHITE_KING_SIDE = 3;   // 94 -> 92
constexpr int OPPONENT_CASTLE_WHITE_QUEEN_SIDE = 4;  // 94 -> 96

bool starts_with(const char* line, const char* word) {
    return std::strncmp(line, word, std::strlen(word)) == 0;
}
}  // namespace

// True if some entry of the opponent move list has this from (castle codes are stored as from).
bool Game::listed_from(int code) {
    for (int i = 0; i <= opponent_move_list_last; ++i)
        if (opponent_move_list_from[i] == code) return true;
    return false;
}

// "e1c1"-style king moves mean castling when force mode shows the king at home or the list has the
// castle; the rewrite is shorter than the text it replaces, so it fits the caller's buffer.
void Game::rewrite_castle(char* line, const char* king_move, bool king_at_home, int code,
                          const char* castle) {
    if (!starts_with(line, king_move)) return;
    if ((force_mode != 0 && king_at_home) || listed_from(code)) std::strcpy(line, castle);
}

bool is_take_back_command(const char* line) {
    return std::strcmp(line, "undo") == 0 || std::strcmp(line, "UNDO") == 0 ||
           std::strcmp(line, "remove") == 0 || std::strcmp(line, "REMOVE") == 0;
}

void print_help() {
    std::printf("\nEnter moves in algebraic notation, e.g e2e4\n");
    std::printf("For kingside castling, enter O-O\n");
    std::printf("For queenside castling, enter O-O-O\n\n");
    std::printf("To quit game, enter exit. Tessaline will then write the\n");
    std::printf("current game into a file, \"chess.txt\", then exit\n");
}

void Game::parse_move(char* line, int& from, int& to) {
    // Leading spaces.
    while (*line == ' ') ++line;

    // The commands a running game understands.
    if (starts_with(line, "exit") || starts_with(line, "quit")) quit_program();
    if (starts_with(line, "help")) {
        print_help();
        from = to = 0;
        return;
    }
    if (starts_with(line, "new")) jump_to_restart_point();
    if (starts_with(line, "time")) {
        // Centiseconds from the sixth character on; the line may end before it.
        long long centiseconds = 0;
        if (std::strlen(line) > 5 &&
            read_clamped_number(line + 5, -MAX_CLOCK_CENTISECONDS, MAX_CLOCK_CENTISECONDS, centiseconds))
            set_clock(static_cast<double>(centiseconds) * 0.01);
        allocate_time();
    }
    if (starts_with(line, "easy")) ponder_enabled = 0;
    if (starts_with(line, "hard")) ponder_enabled = 1;

    // Castles typed as the king's two squares, each test on the line as the previous left it.
    rewrite_castle(line, "e1c1", board[25] == ENGINE_KING, OPPONENT_CASTLE_WHITE_QUEEN_SIDE, "ooo");
    rewrite_castle(line, "e1g1", board[25] == ENGINE_KING, OPPONENT_CASTLE_WHITE_KING_SIDE, "oo");
    rewrite_castle(line, "e8g8", board[95] == OPPONENT_KING, OPPONENT_CASTLE_BLACK_KING_SIDE, "oo");
    rewrite_castle(line, "e8c8", board[95] == OPPONENT_KING, OPPONENT_CASTLE_BLACK_QUEEN_SIDE, "ooo");

    // Queen side first: "ooo" would also match the king-side prefix "oo".
    if (starts_with(line, "ooo") || starts_with(line, "o-o-o") || starts_with(line, "OOO") ||
        starts_with(line, "O-O-O")) {
        from = to = engine_colour == 1 ? OPPONENT_CASTLE_WHITE_QUEEN_SIDE : OPPONENT_CASTLE_BLACK_QUEEN_SIDE;
        return;
    }
    // "o-o" only as the whole line, so "O-O+" is not a castle.
    if (starts_with(line, "oo") || starts_with(line, "OO") || std::strcmp(line, "o-o") == 0 ||
        std::strcmp(line, "O-O") == 0) {
        from = to = engine_colour == 1 ? OPPONENT_CASTLE_WHITE_KING_SIDE : OPPONENT_CASTLE_BLACK_KING_SIDE;
        return;
    }

    // Coordinates, unvalidated: a text that is no move yields squares no list entry matches.
    // A line too short to hold two squares is no move at all.
    const std::size_t length = std::strlen(line);
    promotion_piece = OPPONENT_QUEEN;
    if (length < 4) {
        from = to = 0;
        return;
    }
    const auto c = [line](int i) { return static_cast<int>(static_cast<unsigned char>(line[i])); };
    from = square_from_coordinates(c(0), c(1));
    to = square_from_coordinates(c(2), c(3));

    // Promotion suffix; anything else keeps the queen.
    if (length > 4) {
        switch (line[4]) {
            case 'R':
            case 'r':
                promotion_piece = OPPONENT_ROOK;
                break;
            case 'B':
            case 'b':
                promotion_piece = OPPONENT_BISHOP;
                break;
            case 'N':
            case 'n':
                promotion_piece = OPPONENT_KNIGHT;
                break;
            default:
                break;
        }
    }
}

void Game::print_board() {
    // 10 rows of 10 cells, two characters each, plus the newlines.
    char diagram[10 * 21 + 1];
    int n = 0;
    for (int row = 10; row >= 1; --row) {
        for (int cell = row * 10; cell < row * 10 + 10; ++cell) {
            const char* text = "";
            switch (board[cell]) {
                case BORDER:
                    text = "  ";
                    break;
                case EMPTY:
                    text = ". ";
                    break;
                case ENGINE_PAWN:
                    text = "P ";
                    break;
                case ENGINE_BISHOP:
                    text = "B ";
                    break;
                case ENGINE_QUEEN:
                    text = "Q ";
                    break;
                case ENGINE_KING:
                    text = "K ";
                    break;
                case ENGINE_ROOK:
                    text = "R ";
                    break;
                case ENGINE_KNIGHT:
                    text = "N ";
                    break;
                case OPPONENT_PAWN:
                    text = "p ";
                    break;
                case OPPONENT_ROOK:
                    text = "r ";
                    break;
                case OPPONENT_KNIGHT:
                    text = "n ";
                    break;
                case OPPONENT_BISHOP:
                    text = "b ";
                    break;
                case OPPONENT_QUEEN:
                    text = "q ";
                    break;
                case OPPONENT_KING:
                    text = "k ";
                    break;
                default:
                    break;
            }
            for (const char* t = text; *t != '\0'; ++t) diagram[n++] = *t;
        }
        diagram[n++] = '\n';
    }
    diagram[n] = '\0';
    std::printf("%s", diagram);
}

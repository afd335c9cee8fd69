// Thinking lines checked against the game: each move is played with the full legality check of a
// front-end's move and taken back, the search's own state kept aside meanwhile; a line may go on
// with the moves the transposition table holds for the positions it reaches.
#include "driver/line_check.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/position.h"
#include "search/search_thread.h"

namespace {

constexpr int MOVE_TEXT_SIZE = 8;
constexpr int LONGEST_LINE = MAX_PLY - 1;  // moves a line keeps at most, as the search's own

// What playing and taking back game moves rebuilds in its own way: the search between two
// iterations relies on the lists' order and its counters as it left them.
struct SearchView {
    int engine_pieces[20];
    long engine_end;
    int opponent_pieces[32];
    long opponent_end;
    int engine_king_sq, opponent_king_sq;
    int castling, engine_colour, promotion_piece;
    uint64_t hash_key, pawn_key;
    int move_number, ply, iteration_depth;
    int engine_list_end, opponent_list_end, gen_from, gen_to;
    int engine_captures_king, opponent_captures_king;
};

struct LineCheck {
    Game& game;
    explicit LineCheck(Game& record) : game(record) {}

    SearchView kept;

    void keep_search_view() {
        std::memcpy(kept.engine_pieces, game.engine_pieces, sizeof game.engine_pieces);
        kept.engine_end = game.engine_pieces_end - game.engine_pieces;
        std::memcpy(kept.opponent_pieces, game.opponent_pieces, sizeof game.opponent_pieces);
        kept.opponent_end = game.opponent_pieces_end - game.opponent_pieces;
        kept.engine_king_sq = game.engine_king_sq;
        kept.opponent_king_sq = game.opponent_king_sq;
        kept.castling = game.real_game.castling;
        kept.engine_colour = game.engine_colour;
        kept.promotion_piece = game.promotion_piece;
        kept.hash_key = game.hash_key;
        kept.pawn_key = game.pawn_key;
        kept.move_number = game.move_number;
        kept.ply = game.ply;
        kept.iteration_depth = game.iteration_depth;
        kept.engine_list_end = game.engine_list_end;
        kept.opponent_list_end = game.opponent_list_end;
        kept.gen_from = game.gen_from;
        kept.gen_to = game.gen_to;
        kept.engine_captures_king = game.engine_captures_king;
        kept.opponent_captures_king = game.opponent_captures_king;
    }

    void restore_search_view() {
        std::memcpy(game.engine_pieces, kept.engine_pieces, sizeof game.engine_pieces);
        game.engine_pieces_end = game.engine_pieces + kept.engine_end;
        std::memcpy(game.opponent_pieces, kept.opponent_pieces, sizeof game.opponent_pieces);
        game.opponent_pieces_end = game.opponent_pieces + kept.opponent_end;
        game.engine_king_sq = kept.engine_king_sq;
        game.opponent_king_sq = kept.opponent_king_sq;
        game.real_game.castling = kept.castling;
        game.engine_colour = kept.engine_colour;
        game.promotion_piece = kept.promotion_piece;
        game.hash_key = kept.hash_key;
        game.pawn_key = kept.pawn_key;
        game.move_number = kept.move_number;
        game.ply = kept.ply;
        game.iteration_depth = kept.iteration_depth;
        game.engine_list_end = kept.engine_list_end;
        game.opponent_list_end = kept.opponent_list_end;
        game.gen_from = kept.gen_from;
        game.gen_to = kept.gen_to;
        game.engine_captures_king = kept.engine_captures_king;
        game.opponent_captures_king = kept.opponent_captures_king;
    }

    bool is_pawn_on(const char* square) {
        const int code = game.board[game.square_from_coordinates(square[0], square[1])];
        return code == ENGINE_PAWN || code == OPPONENT_PAWN;
    }

    // The next move of the line as the game writes it: a promotion letter where a pawn reaches the
    // last rank. False at the end of the line or on text that cannot be a move.
    bool next_move(const char*& p, char (&move)[MOVE_TEXT_SIZE]) {
        while (*p == ' ') ++p;
        const char* start = p;
        while (*p != '\0' && *p != ' ') ++p;
        const size_t n = static_cast<size_t>(p - start);
        if (n < 4 || n > 5) return false;
        std::memcpy(move, start, n);
        move[n] = '\0';
        const bool squares = move[0] >= 'a' && move[0] <= 'h' && move[1] >= '1' && move[1] <= '8' &&
                             move[2] >= 'a' && move[2] <= 'h' && move[3] >= '1' && move[3] <= '8';
        if (!squares) return false;
        if (n == 4 && (move[3] == '1' || move[3] == '8') && is_pawn_on(move)) {
            move[4] = 'q';
            move[5] = '\0';
        }
        return true;
    }

    // Whether `move` fits behind the `used` characters of a text of `size` bytes, with its blank.
    static bool fits(size_t used, const char* move, size_t size) {
        return used + (used > 0 ? 1 : 0) + std::strlen(move) + 1 <= size;
    }
    static void append(char* out, size_t& used, const char* move) {
        const size_t n = std::strlen(move);
        if (used > 0) out[used++] = ' ';
        std::memcpy(out + used, move, n + 1);
        used += n;
    }

    // The table's move for the position on the board, by the kind of the side to move, as text;
    // false when no slot matches or its squares are no playing squares (a torn or stale entry).
    bool table_move(char (&move)[MOVE_TEXT_SIZE]) {
        int score = 0, from = 0, to = 0;
        if (game.real_game.side_to_move == game.engine_colour)
            game.tt_probe_engine(score, from, to);
        else
            game.tt_probe_opponent(score, from, to);
        const auto playing = [this](int sq) {
            return sq >= FIRST_SQUARE && sq <= LAST_SQUARE && game.board[sq] != BORDER;
        };
        if (!playing(from) || !playing(to)) return false;
        std::snprintf(move, sizeof move, "%s", game.move_text_with_promotion(from, to));
        return true;
    }

    int check_line(const char* line, char* out, size_t size, bool complete) {
        keep_search_view();
        // A full repetition history shifts at every move tried: it is put back whole.
        const bool history_full = game.history.snapshot_count > SNAPSHOT_HISTORY - MAX_PLY;
        if (history_full) game.keep_snapshots();
        size_t used = 0;
        out[0] = '\0';
        int played = 0;
        bool whole = true;  // every move of the line kept, and the game goes on after them
        char move[MOVE_TEXT_SIZE];
        for (const char* p = line;;) {
            const char* start = p;
            if (!next_move(p, move)) {
                // The end of the line, or text that is no move (which ends it as an illegal move does).
                while (*start == ' ') ++start;
                whole = whole && *start == '\0';
                break;
            }
            if (!fits(used, move, size) || !game.play_move(move)) {
                whole = false;
                break;
            }
            ++played;
            append(out, used, move);
            // Mate, stalemate or a draw the rules end the game with: nothing can follow.
            if (game.game_result() != nullptr) {
                whole = false;
                break;
            }
        }

        // The table's continuation, only behind the search's whole line, and never into a position
        // that has stood before: the table's moves would go round such a cycle for ever.
        if (complete && whole && played > 0 && !game.repeats_earlier_position()) {
            while (played < LONGEST_LINE && table_move(move) && fits(used, move, size) &&
                   game.play_move(move)) {
                ++played;
                if (game.repeats_earlier_position()) {
                    game.take_back_move();
                    --played;
                    break;
                }
                append(out, used, move);
                if (game.game_result() != nullptr) break;
            }
        }

        for (int i = 0; i < played; ++i) game.take_back_move();
        if (history_full) game.restore_snapshots();
        restore_search_view();
        return played;
    }
};

}  // namespace

int legal_line(Game& game, const char* line, char* out, size_t size) {
    return LineCheck(game).check_line(line, out, size, false);
}

int complete_line(Game& game, const char* line, char* out, size_t size) {
    return LineCheck(game).check_line(line, out, size, true);
}

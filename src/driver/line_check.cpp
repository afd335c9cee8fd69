// Thinking lines checked against the game: each move is played with the full legality check of a
// front-end's move and taken back, the search's own state kept aside meanwhile.
#include "driver/line_check.h"

#include <cstdint>
#include <cstring>

#include "game/game.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/position.h"
#include "search/search_thread.h"

namespace {

constexpr int MOVE_TEXT_SIZE = 8;

// What playing and taking back game moves rebuilds in its own way: the search between two
// iterations relies on the lists' order and its counters as it left them.
struct SearchView {
    int engine_pieces[20];
    long engine_end;
    int opponent_pieces[32];
    long opponent_end;
    int engine_king_sq, opponent_king_sq;
    int castle_rights, engine_colour, promotion_piece;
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
        kept.castle_rights = game.castle_rights;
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
        game.castle_rights = kept.castle_rights;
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

    int legal_line(const char* line, char* out, size_t size) {
        keep_search_view();
        // A full repetition history shifts at every move tried: it is put back whole.
        const bool history_full = game.snapshot_count > SNAPSHOT_HISTORY - MAX_PLY;
        if (history_full) game.keep_snapshots();
        size_t used = 0;
        out[0] = '\0';
        int played = 0;
        char move[MOVE_TEXT_SIZE];
        for (const char* p = line; next_move(p, move);) {
            const size_t n = std::strlen(move);
            if (used + (used > 0 ? 1 : 0) + n + 1 > size || !game.play_move(move)) break;
            ++played;
            if (used > 0) out[used++] = ' ';
            std::memcpy(out + used, move, n + 1);
            used += n;
            // Mate, stalemate or a draw the rules end the game with: nothing can follow.
            if (game.game_result() != nullptr) break;
        }
        for (int i = 0; i < played; ++i) game.take_back_move();
        if (history_full) game.restore_snapshots();
        restore_search_view();
        return played;
    }
};

}  // namespace

int legal_line(Game& game, const char* line, char* out, size_t size) {
    return LineCheck(game).legal_line(line, out, size);
}

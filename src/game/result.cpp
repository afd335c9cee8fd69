// The end of a game as the protocols claim it: mate, stalemate, the fifty-move rule, threefold
// repetition, and a position in which no sequence of legal moves can mate.
#include "game/game.h"
#include "position/board.h"
#include "position/position.h"
#include "position/types.h"

namespace {

constexpr int FIFTY_MOVES = 100;     // plies without a capture or pawn move
constexpr int THIRD_OCCURRENCE = 2;  // earlier snapshots equal to the newest
}  // namespace

// Neither side can ever mate: bare kings, a single minor piece, or bishops only, all on squares of
// one colour. K+N+N v K, K+N v K+N or bishops on both colours can still mate with help, so an
// interface would take a claim there for a draw the rules do not give.
bool Game::mate_impossible() {
    int knights = 0, bishops = 0;
    int bishop_square_colours = 0;  // bit 0: a bishop on a square of one colour, bit 1: the other
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) {
        switch (board[sq]) {
            case ENGINE_PAWN:
            case OPPONENT_PAWN:
            case ENGINE_ROOK:
            case OPPONENT_ROOK:
            case ENGINE_QUEEN:
            case OPPONENT_QUEEN:
                return false;
            case ENGINE_KNIGHT:
            case OPPONENT_KNIGHT:
                ++knights;
                break;
            case ENGINE_BISHOP:
            case OPPONENT_BISHOP:
                ++bishops;
                // Turning the board keeps the parity of row + column, so either orientation will do.
                bishop_square_colours |= 1 << ((sq / 10 + sq % 10) & 1);
                break;
            default:
                break;
        }
    }
    if (knights + bishops <= 1) return true;
    return knights == 0 && bishop_square_colours != 3;
}

const char* Game::game_result() {
    if (count_legal_moves(1) == 0) {
        if (!side_to_move_in_check()) return "1/2-1/2 {Stalemate}";
        return real_game.side_to_move == WHITE ? "0-1 {Black mates}" : "1-0 {White mates}";
    }
    if (real_game.halfmove_clock >= FIFTY_MOVES) return "1/2-1/2 {Draw by 50 moves rule}";
    if (count_repetitions() >= THIRD_OCCURRENCE) return "1/2-1/2 {Draw by repetition}";
    if (mate_impossible()) return "1/2-1/2 {insufficient material}";
    return nullptr;
}

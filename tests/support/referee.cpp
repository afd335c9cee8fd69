/*
 * Generates chess moves from the letters on a 64-cell board and judges check and mate from them.
 * Pseudo-legal moves come first; each is played on a copy, and those that leave the mover's king
 * attacked are dropped. The mate tests recurse over the legal moves, one asking whether some move
 * forces mate, the other whether every move allows it. Since moves are played on copies, nothing
 * has to be undone.
 */
#include "support/referee.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr int KNIGHT[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int KING[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int STRAIGHT[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int DIAGONAL[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
bool is_white(char c) { return c >= 'A' && c <= 'Z'; }
bool is_black(char c) { return c >= 'a' && c <= 'z'; }
bool own(char c, bool white) { return white ? is_white(c) : is_black(c); }
bool enemy(char c, bool white) { return white ? is_black(c) : is_white(c); }

// Square sq attacked by a piece of the given colour.
bool attacked(const RefereeBoard& b, int sq, bool by_white) {
    const int f = sq % 8, r = sq / 8;
    const auto piece = [&](char white_letter) {
        return by_white ? white_letter : char(std::tolower(white_letter));
    };
    // Knight and king patterns are symmetric, so looking outward from the target finds the squares
    // an attacker would stand on.
    for (const auto& d : KNIGHT)
        if (on_board(f + d[0], r + d[1]) && b.cell[8 * (r + d[1]) + f + d[0]] == piece('N')) return true;
    for (const auto& d : KING)
        if (on_board(f + d[0], r + d[1]) && b.cell[8 * (r + d[1]) + f + d[0]] == piece('K')) return true;
    // Pawn attacks have a direction, so the look goes against it: for e4 (sq 28, r 3) a white pawn
    // must stand on rank index 2, at d3 or f3.
    const int pawn_rank = by_white ? r - 1 : r + 1;  // where an attacking pawn stands
    for (int df : {-1, 1})
        if (on_board(f + df, pawn_rank) && b.cell[8 * pawn_rank + f + df] == piece('P')) return true;
    const auto slides = [&](const int(*dirs)[2], char a, char c) {
        for (int i = 0; i < 4; ++i) {
            for (int x = f + dirs[i][0], y = r + dirs[i][1]; on_board(x, y);
                 x += dirs[i][0], y += dirs[i][1]) {
                const char c2 = b.cell[8 * y + x];
                if (c2 == '.') continue;
                if (c2 == piece(a) || c2 == piece(c)) return true;
                // Any other piece blocks the line, so nothing behind it can attack.
                break;
            }
        }
        return false;
    };
    return slides(STRAIGHT, 'R', 'Q') || slides(DIAGONAL, 'B', 'Q');
}

// The moves follow piece movement but may leave the mover's own king attacked; referee_legal_moves
// filters those out.
void pseudo_moves(const RefereeBoard& b, std::vector<RefereeMove>& out) {
    const bool w = b.white_to_move;
    const auto add = [&](int from, int to) {
        const char p = char(std::toupper(b.cell[from]));
        const int rank = to / 8;
        // Both end ranks can be tested for either colour, because a pawn never moves back towards
        // its own.
        if (p == 'P' && (rank == 7 || rank == 0)) {
            for (char promo : {'Q', 'R', 'B', 'N'})
                out.push_back({from, to, w ? promo : char(std::tolower(promo))});
        } else {
            out.push_back({from, to, 0});
        }
    };
    for (int sq = 0; sq < 64; ++sq) {
        const char c = b.cell[sq];
        if (!own(c, w)) continue;
        const int f = sq % 8, r = sq / 8;
        const char p = char(std::toupper(c));
        const auto steps = [&](const int(*dirs)[2], int count, bool slide) {
            for (int i = 0; i < count; ++i) {
                for (int x = f + dirs[i][0], y = r + dirs[i][1]; on_board(x, y);
                     x += dirs[i][0], y += dirs[i][1]) {
                    const char t = b.cell[8 * y + x];
                    if (own(t, w)) break;
                    add(sq, 8 * y + x);
                    // A capture ends a slide, and a knight or king stops after one step even on an
                    // empty square.
                    if (t != '.' || !slide) break;
                }
            }
        };
        if (p == 'N') steps(KNIGHT, 8, false);
        if (p == 'K') steps(KING, 8, false);
        if (p == 'R' || p == 'Q') steps(STRAIGHT, 4, true);
        if (p == 'B' || p == 'Q') steps(DIAGONAL, 4, true);
        if (p == 'P') {
            const int dir = w ? 1 : -1;
            const int start = w ? 1 : 6;
            // The double step is tried only inside the single step's test, so a piece directly
            // ahead blocks both. From the start rank two steps stay on the board, so no second
            // bounds check is needed.
            if (on_board(f, r + dir) && b.cell[8 * (r + dir) + f] == '.') {
                add(sq, 8 * (r + dir) + f);
                if (r == start && b.cell[8 * (r + 2 * dir) + f] == '.') add(sq, 8 * (r + 2 * dir) + f);
            }
            // An en_passant of -1 matches nothing here, since on_board has already limited the
            // target index to 0..63.
            for (int df : {-1, 1})
                if (on_board(f + df, r + dir) && (enemy(b.cell[8 * (r + dir) + f + df], w) ||
                                                  8 * (r + dir) + f + df == b.en_passant))
                    add(sq, 8 * (r + dir) + f + df);
        }
    }
}

// Gives -1 when the king is absent, so callers test the result before using it as an index.
int king_square(const RefereeBoard& b, bool white) {
    for (int sq = 0; sq < 64; ++sq)
        if (b.cell[sq] == (white ? 'K' : 'k')) return sq;
    return -1;
}

}  // namespace

// FEN lists the eighth rank first, so rank starts at 7 and each '/' steps down. The placement must
// be well formed, because rank and file index the cells unchecked.
RefereeBoard referee_board(const std::string& fen) {
    RefereeBoard b;
    for (char& c : b.cell) c = '.';
    int rank = 7, file = 0;
    size_t i = 0;
    for (; i < fen.size() && fen[i] != ' '; ++i) {
        const char c = fen[i];
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            b.cell[8 * rank + file++] = c;
        }
    }
    // White is to move unless 'b' follows the space, so a placement without a side field means
    // white.
    b.white_to_move = !(i + 1 < fen.size() && fen[i + 1] == 'b');
    b.en_passant = -1;
    return b;
}

RefereeBoard referee_play(const RefereeBoard& b, const RefereeMove& m) {
    RefereeBoard next = b;
    const bool pawn = std::toupper(b.cell[m.from]) == 'P';
    // En passant: the pawn taken stands beside the mover, on the rank it leaves.
    if (pawn && m.to == b.en_passant) next.cell[8 * (m.from / 8) + m.to % 8] = '.';
    next.cell[m.to] = m.promotion ? m.promotion : b.cell[m.from];
    next.cell[m.from] = '.';
    next.white_to_move = !b.white_to_move;
    // Only a double step changes a pawn's index by 16: e2e4 goes from 12 to 28, and the midpoint
    // 20 is e3.
    next.en_passant = pawn && std::abs(m.to - m.from) == 16 ? (m.from + m.to) / 2 : -1;
    return next;
}

bool referee_in_check(const RefereeBoard& b) {
    const int king = king_square(b, b.white_to_move);
    return king >= 0 && attacked(b, king, !b.white_to_move);
}

std::vector<RefereeMove> referee_legal_moves(const RefereeBoard& b) {
    std::vector<RefereeMove> pseudo, legal;
    pseudo_moves(b, pseudo);
    for (const RefereeMove& m : pseudo) {
        const RefereeBoard next = referee_play(b, m);
        const int king = king_square(next, b.white_to_move);
        // The turn has already passed in next, so next.white_to_move names the opponent, whose
        // attack on the mover's king makes the move illegal. A side without a king gets no legal
        // moves.
        if (king >= 0 && !attacked(next, king, next.white_to_move)) legal.push_back(m);
    }
    return legal;
}

bool referee_play_text(RefereeBoard& b, const std::string& text) {
    if (text.size() < 4) return false;
    const int from = 8 * (text[1] - '1') + (text[0] - 'a');
    const int to = 8 * (text[3] - '1') + (text[2] - 'a');
    const char letter = text.size() > 4 ? char(std::toupper(text[4])) : 'Q';
    for (const RefereeMove& m : referee_legal_moves(b)) {
        if (m.from != from || m.to != to) continue;
        // A promotion is listed four times with the same squares, and the letter picks one. For
        // other moves a fifth character is ignored.
        if (m.promotion && std::toupper(m.promotion) != letter) continue;
        b = referee_play(b, m);
        return true;
    }
    return false;
}

// Looks for one move that either mates at once or leaves every reply losing within n - 1. The work
// grows exponentially with n.
bool referee_mates_within(const RefereeBoard& b, int n) {
    if (n <= 0) return false;
    for (const RefereeMove& m : referee_legal_moves(b)) {
        const RefereeBoard next = referee_play(b, m);
        const std::vector<RefereeMove> replies = referee_legal_moves(next);
        if (replies.empty()) {
            if (referee_in_check(next)) return true;
            continue;  // stalemate
        }
        // The recursion with n - 1 = 0 would answer false anyway, so this only saves playing the
        // replies.
        if (n == 1) continue;
        bool all = true;
        for (const RefereeMove& r : replies) {
            if (!referee_mates_within(referee_play(next, r), n - 1)) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

// Without legal moves the answer is check or stalemate. With n = 0 any legal move makes it false,
// because referee_mates_within fails at 0.
bool referee_mated_within(const RefereeBoard& b, int n) {
    const std::vector<RefereeMove> moves = referee_legal_moves(b);
    if (moves.empty()) return referee_in_check(b);
    for (const RefereeMove& m : moves)
        if (!referee_mates_within(referee_play(b, m), n)) return false;
    return true;
}

// A small chess referee of its own, sharing no code with the engine: full legal moves (under-
// promotions included, en passant after a double step made on its board; no castling, so fixtures
// give no castling right), and exhaustive mate tests to a few moves. Tests use it to judge the engine's mate scores and lines.
#pragma once

#include <string>
#include <vector>

struct RefereeBoard {
    char cell[64];  // index 8 * rank + file, rank 0 = rank 1; "PNBRQK" white, lower case black, '.' empty
    bool white_to_move;
    int en_passant;  // the square a pawn that has just stepped two squares passed over, else -1
};

// From the placement and side fields of a FEN ("6k1/5ppp/8/8/8/8/5PPP/R5K1 w"); no en passant.
RefereeBoard referee_board(const std::string& fen);

struct RefereeMove {
    int from, to;
    char promotion;  // 0, or the piece letter of the side's colour
};
std::vector<RefereeMove> referee_legal_moves(const RefereeBoard& b);
bool referee_in_check(const RefereeBoard& b);
RefereeBoard referee_play(const RefereeBoard& b, const RefereeMove& m);

// Plays a move in coordinates ("e2e4", "e7e8q"; a promotion without a letter is a queen's) when it
// is legal; false and b unchanged when it is not.
bool referee_play_text(RefereeBoard& b, const std::string& text);

// The side to move mates within n of its own moves, whatever the defence.
bool referee_mates_within(const RefereeBoard& b, int n);
// The side to move is mated now, or within n moves of the other side, whatever it plays.
bool referee_mated_within(const RefereeBoard& b, int n);

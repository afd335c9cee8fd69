// Piece codes, squares and the side tag shared by every subsystem.
#pragma once

#include <cstdint>

// The two sides, always named from the engine's point of view.
enum class Side { Engine, Opponent };
constexpr Side other(Side s) { return s == Side::Engine ? Side::Opponent : Side::Engine; }

// Cell values of the 144-cell mailbox board.
constexpr int EMPTY = 0;
constexpr int BORDER = 128;

constexpr int ENGINE_BIT = 8;     // set in every engine piece code
constexpr int OPPONENT_BIT = 16;  // set in every opponent piece code

constexpr int ENGINE_ROOK = 9;
constexpr int ENGINE_KNIGHT = 10;
constexpr int ENGINE_BISHOP = 11;
constexpr int ENGINE_QUEEN = 12;
constexpr int ENGINE_KING = 13;
constexpr int ENGINE_PAWN = 14;

constexpr int OPPONENT_PAWN = 17;
constexpr int OPPONENT_ROOK = 18;
constexpr int OPPONENT_KNIGHT = 19;
constexpr int OPPONENT_BISHOP = 20;
constexpr int OPPONENT_QUEEN = 21;
constexpr int OPPONENT_KING = 22;

constexpr bool is_engine_piece(int code) { return (code & ENGINE_BIT) != 0; }
constexpr bool is_opponent_piece(int code) { return (code & OPPONENT_BIT) != 0; }

constexpr int BOARD_CELLS = 144;
constexpr int FIRST_SQUARE = 21;  // a1 (engine white) / h8 (engine black)
constexpr int LAST_SQUARE = 98;

// Engine castle codes, stored as both from and to of a move.
constexpr int CASTLE_WHITE_KING_SIDE = 129;
constexpr int CASTLE_WHITE_QUEEN_SIDE = 130;
constexpr int CASTLE_BLACK_KING_SIDE = 131;
constexpr int CASTLE_BLACK_QUEEN_SIDE = 132;

// The big tables (transposition table, histories, evaluation caches) start on a boundary of this
// size, the large page of x86-64, so that the kernel can back them with large pages.
constexpr uint64_t LARGE_PAGE_BYTES = 2u << 20;

// Sizes of the per-ply and per-move tables.
constexpr int MAX_PLY = 64;

// Scores, in the engine's terms. Evaluations and tablebase results (TB_WIN - p for a win found at
// ply p) lie within +-TB_WIN; mates (the capture of a king) beyond +-MATE_BOUND. No position has a
// score between the two: a value there is a window bound, never a result.
constexpr int TB_WIN = 7000;
constexpr int MATE_BOUND = 9000;
// A mate scores MATE_BASE - MATE_PLY_STEP * p (engine's view) when the engine takes the king at ply
// p, MATE_PLY_STEP * p - MATED_BASE when the opponent does: the engine's win nearer zero than its loss.
constexpr int MATE_BASE = 10000;
constexpr int MATED_BASE = 20000;
constexpr int MATE_PLY_STEP = 7;
// The widest window a search is given: beyond every score, mates included.
constexpr int OPEN_WINDOW = 32000;
constexpr int PLY_BLOCK = 128;  // move-stack slots per ply

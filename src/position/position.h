// The record of one searched position: the board, piece lists, keys, the ply counters and the real
// game's fields beside them, with the routines that change them (make/unmake, attack tests, keys).
// Every search thread owns one; the records of the floors above derive from it, so their routines
// keep reading `board`, `ply` and `hash_key` as fields. The game's state (its counters, moves and
// history of placements) is no part of it: the game holds that once for the program.
#pragma once

#include <climits>
#include <cstdint>

#include "position/types.h"

// Zobrist keys by piece code and square: filled once at start-up (fill_zobrist) and constant
// afterwards, so every thread reads them freely.
extern uint64_t zobrist[23][128];

struct TranspositionTable;
struct LearnTable;

// Why a search stopped, or that it runs.
enum class SearchAborted { Running, Stop, TakeBack };

// Material-only draw classes of the board.
enum class MaterialDraw { Unclear, Draw, EngineCannotWin, OpponentCannotWin };

// Real colours.
constexpr int WHITE = 0;
constexpr int BLACK = 1;

// What a FEN says beside the placement, kept together so that a set-up, a history entry and a
// take-back each copy it whole.
struct RealGame {
    int side_to_move = WHITE;  // WHITE or BLACK
    // Rights still held, as a FEN writes them (bits K=1, Q=2, k=4, q=8): the game's one record of
    // castling rights; the engine's own two are read from it (Position::castle_rights). The console,
    // which keeps no rights for the opponent, holds only the engine's: under both colours until its
    // game starts (the colour it plays is not known before), then under the engine's colour alone.
    int castling = 0;
    int en_passant_square = -1;  // square a pawn may capture on, as file + 8 * rank (0 = a1), -1 none
    int halfmove_clock = 0;      // plies since the last capture or pawn move
    int fullmove_number = 1;     // 1 at the start, +1 after each black move
};

// Room for a placement text: at most 32 pieces fit on the board, which needs at most 72 characters.
constexpr int SNAPSHOT_TEXT_SIZE = 80;

// The position's data, copied whole when a helper thread takes the main thread's position.
struct PositionFields {
    // ---- The board --------------------------------------------------------------------------
    int board[BOARD_CELLS] = {};

    // Squares of each side's pieces, terminated by -1; may hold stale entries between rebuilds.
    int engine_pieces[20] = {};
    int* engine_pieces_end = engine_pieces;
    int opponent_pieces[32] = {};
    int* opponent_pieces_end = opponent_pieces;
    int engine_king_sq = 0;
    int opponent_king_sq = 0;
    int engine_colour = 0;                 // 0 engine plays white, 1 black
    // Per-pass "square already expanded" marks: a square is marked in the pass under way when its
    // cell holds expansion_pass. Ending a pass moves to the next number, which expires every mark
    // at once instead of clearing them; between passes no square is marked.
    int expanded[BOARD_CELLS] = {};
    int expansion_pass = 1;  // never 0, so the zero cells of a new record are unmarked

    // ---- Where the search stands ------------------------------------------------------------
    // Kept with the position because make/unmake, the keys, the attack tests, the table and the
    // generators all index by ply and read the depth.
    int ply = 0;              // 1 at the root
    int iteration_depth = 0;  // ply at which quiescence takes over
    SearchAborted search_aborted = SearchAborted::Running;

    // ---- The real game --------------------------------------------------------------------
    // The board in real colours beside the engine's oriented one (side to move, both colours'
    // rights, en passant, counters): the game keeps it in step, the root and the book read it.
    RealGame real_game;

    // ---- Keys -------------------------------------------------------------------------------
    uint64_t hash_key = 0;
    uint64_t pawn_key = 0;

    // ---- Attack tests -----------------------------------------------------------------------
    int checker_sq[MAX_PLY] = {};

    // ---- Moves on and off the board ---------------------------------------------------------
    // Per-ply record of the last ordinary move played at that ply (read by move ordering).
    int moved_to[128] = {};
    int moved_piece[128] = {};

    // ---- Piece values -----------------------------------------------------------------------
    // What a new game starts from, and what the evaluation and the search then adjust and read.
    int piece_value[32] = {};
    int exchange_value[32] = {};

    // ---- Shared tables ----------------------------------------------------------------------
    // The transposition table and the learned-position table every thread of the program reads
    // and writes; set by whoever builds the record.
    TranspositionTable* tt = nullptr;
    LearnTable* learn = nullptr;
};

struct Position : PositionFields {
    Position() = default;
    // A copy keeps its own list ends (they point into its own lists): a helper thread starts from
    // a copy of the main thread's position.
    Position(const Position& other) : PositionFields(other) { keep_list_ends(other); }
    Position& operator=(const Position& other) {
        PositionFields::operator=(other);
        keep_list_ends(other);
        return *this;
    }
    void keep_list_ends(const Position& other) {
        engine_pieces_end = engine_pieces + (other.engine_pieces_end - other.engine_pieces);
        opponent_pieces_end = opponent_pieces + (other.opponent_pieces_end - other.opponent_pieces);
    }

    bool is_expanded(int sq) const { return expanded[sq] == expansion_pass; }
    void mark_expanded(int sq) { expanded[sq] = expansion_pass; }
    void end_expansion_pass() {
        if (++expansion_pass != INT_MAX) return;
        // Out of numbers: clear the cells once and start again.
        for (int& cell : expanded) cell = 0;
        expansion_pass = 1;
    }

    // Puts the initial position on the board for the current engine_colour (lists and keys
    // untouched).
    void new_game_setup();
    // Recomputes both piece lists, their end pointers and the king squares from the board.
    void rebuild_piece_lists();
    // Empties the playing area (border cells intact) for an engine playing `colour` (0 white,
    // 1 black), with no castling right; lists and keys are the caller's to rebuild.
    void clear_board(int colour);
    // Turns the board 180 degrees and exchanges the sides of all pieces.
    void reorient_board();
    // Square of a coordinate such as ('e', '4') in the current orientation.
    int square_from_coordinates(int file_char, int rank_char) const;
    // The engine's own castling rights, bit 0 (1) king side and bit 1 (2) queen side: its colour's
    // two bits of real_game.castling.
    int castle_rights() const { return (real_game.castling >> (2 * engine_colour)) & 3; }
    // Sets the engine's own rights (bits as castle_rights returns them), the other colour's kept.
    void set_castle_rights(int rights) {
        const int shift = 2 * engine_colour;
        real_game.castling = (real_game.castling & ~(3 << shift)) | ((rights & 3) << shift);
    }
    // The console's castling-rights rule for an engine move (from, to) about to be played (the board
    // still shows the position before it): a castle or a king move loses both of the engine's
    // rights, a rook leaving its corner that side's. The search never calls this; its castles leave
    // the rights alone.
    void update_castle_rights(int from, int to);
    // Sets hash_key and pawn_key from the board (outside the search, and after a search castle).
    void compute_keys();
    // Material-only draw test of the board; always Unclear when ply >= iteration_depth - 4.
    MaterialDraw material_draw_class() const;
    // True if the piece `code` on `from` reaches `to` on the board as it stands (both on the
    // board): the difference table first, then for a slider every cell strictly between must be
    // empty.
    inline bool piece_reaches(int code, int from, int to) const;
    // 1 if an engine piece attacks opponent_king_sq (in a position with the engine to move: the
    // opponent's last move was illegal), else 0. Caches a found attacker in checker_sq[ply].
    int opponent_king_attacked();
    // 1 if an opponent piece attacks engine_king_sq (the engine is in check), else 0; same cache.
    int engine_king_attacked();
    // Is the king of the side other than Attacker attacked by a piece of Attacker?
    template <Side Attacker>
    int king_attacked();

    // Overwrites the first entry equal to `from` in side S's piece list with `to` (the entry must
    // be present) and moves S's king square along if the king stood on `from`. Taking a move back
    // is the same call with the squares exchanged.
    template <Side S>
    inline void move_entry(int from, int to);
    void move_engine_entry(int from, int to) { move_entry<Side::Engine>(from, to); }
    void move_opponent_entry(int from, int to) { move_entry<Side::Opponent>(from, to); }
    // Makes an ordinary move (not a castle) of side S for the node at the current `ply`. The
    // caller has read mover = board[from] and victim = board[to] (0 if empty), saved hash_key and
    // pawn_key, and adds the victim's value to the material it passes down. Moves the list entry
    // (the victim's entry in the other list stays, stale), writes both cells, records
    // moved_to/moved_piece[ply] and updates both keys incrementally; a pawn reaching its last rank
    // becomes a queen. Returns 1 if the move promoted (the caller then adds queen minus pawn to
    // the material), else 0.
    template <Side S>
    inline int make_move(int from, int to, int mover, int victim);
    int make_engine_move(int from, int to, int mover, int victim) {
        return make_move<Side::Engine>(from, to, mover, victim);
    }
    int make_opponent_move(int from, int to, int mover, int victim) {
        return make_move<Side::Opponent>(from, to, mover, victim);
    }
    // Takes back a move made by make_move<S> with the same arguments: the list entry back, cell
    // from = mover (the pawn again after a promotion), cell to = victim, and both keys from the
    // node's saved copies (never XOR-ed back).
    template <Side S>
    inline void unmake_move(int from, int to, int mover, int victim, uint64_t saved_hash,
                            uint64_t saved_pawn);
    void unmake_engine_move(int from, int to, int mover, int victim, uint64_t saved_hash,
                            uint64_t saved_pawn) {
        unmake_move<Side::Engine>(from, to, mover, victim, saved_hash, saved_pawn);
    }
    void unmake_opponent_move(int from, int to, int mover, int victim, uint64_t saved_hash,
                              uint64_t saved_pawn) {
        unmake_move<Side::Opponent>(from, to, mover, victim, saved_hash, saved_pawn);
    }
    // Engine castle by code 129..132 (any other code does nothing): moves the king's list entry,
    // then the rook's, and writes the four cells. The caller recomputes the keys (compute_keys)
    // afterwards.
    void make_engine_castle(int code);
    // Undoes make_engine_castle(code): king entry back, rook entry back, cells back. The caller
    // restores hash_key (and pawn_key) from its saved copies.
    void unmake_engine_castle(int code);
    // Game-level move of either side, including opponent castles 1..4 and engine castles 129..132
    // (which also clear every right real_game.castling holds: only the console's game and its book
    // play engine castles here, and both keep the engine's rights alone). An opponent pawn reaching
    // 21..28 becomes `promotion` (the piece its move text named), an engine pawn reaching 91..98 a
    // queen. Only an engine castle touches the lists and king squares; no key changes: callers
    // rebuild the lists and recompute the keys.
    void apply_game_move(int from, int to, int promotion);
    // ---- En passant (en_passant.cpp) ------------------------------------------------------
    // The real game's en-passant square after a move from real square `from` to `to` (file + 8 *
    // rank): the square a pawn's double step passed, else -1.
    static int en_passant_square_after(bool pawn, int from, int to);
    // The cell of real_game's en-passant square in the board's orientation now; 0 when there is none.
    int en_passant_target() const;
    // A pawn of S on `from` stepping diagonally forward onto the empty `to`: the step only an en
    // passant capture makes, taking the pawn behind `to`. Reads nothing else (force mode captures on
    // this alone).
    template <Side S>
    bool en_passant_shape(int from, int to) const;
    // The real game lets S's pawn on `from` take en passant on `to` now: `to` is the game's
    // en-passant square (en_passant_target), the step has that shape, a pawn of the other side
    // stands behind it, and the capture leaves S's king unattacked (tried on the board, which is as
    // before on return; the attack test caches a found attacker in checker_sq[ply]).
    template <Side S>
    bool en_passant_legal(int from, int to);
    // Removes the pawn that S's capture en passant onto `to` takes (the capturing pawn is the
    // caller's move).
    template <Side S>
    void take_en_passant_pawn(int to);

    // New-game piece and exchange values (called by new_game_setup).
    void reset_piece_values();

    // Writes the placement text of board ("%" then distance and letter per piece) into text.
    void placement_text(char (&text)[SNAPSHOT_TEXT_SIZE]) const;

    // Look up the current position (hash_key; remaining depth iteration_depth - ply) with the
    // engine (kind 0) or the opponent (kind 1) to move. Returns 0 nothing usable, 1 exact, 2 upper
    // bound, 3 lower bound, 4 a cutting bound from a search nearly deep enough; score is written
    // with 1..4 (and with a near-miss bound that is too shallow). from/to get the slot's move
    // whenever a slot matches, even when the result is 0.
    int tt_probe_engine(int& score, int& from, int& to) const;
    int tt_probe_opponent(int& score, int& from, int& to) const;
    // Store the value `score` of the current position searched with the given window; nothing
    // while search_aborted is set or for scores beyond +-9000. from = 0 keeps the slot's old
    // move. Note the opponent's window order (upper first), the order in which its search holds
    // it.
    void tt_store_engine(int from, int to, int lower, int upper, int score);
    void tt_store_opponent(int from, int to, int upper, int lower, int score);
    // Learned-position table entry of the current position if it was learned at least as deep as
    // the remaining depth: writes score, from, to and returns 1; else 0.
    int learn_probe(int& score, int& from, int& to) const;
    template <Side S>
    int tt_probe(int& score, int& from, int& to) const;
    template <Side S>
    void tt_store(int from, int to, int lower, int upper, int score);
};

// Turns the cells of the playing area (FIRST_SQUARE..LAST_SQUARE) as reorient_board turns the
// board, written into `turned`.
void turn_cells(const int (&cells)[BOARD_CELLS], int (&turned)[BOARD_CELLS]);

// The inline routines' definitions.
#include "position/attack.h"
#include "position/make.h"

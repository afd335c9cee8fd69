// Pseudo-legal move generators for both sides, writing onto the move stack of the current ply.
//
// Every move is scored as it is written: a capture by mvv_lva, a quiet move by the side's history
// (keyed by the move recorded at ply - 1) plus its piece-square order entry, a pawn push onto the
// last rank by PROMOTION_PUSH_SCORE. Legality is not tested: a move that leaves the mover's king
// attacked is generated, and the other side's next whole-side pass flags the king capture.
#pragma once

#include <cstdint>

#include "movegen/movestack.h"
#include "position/position.h"
#include "position/types.h"

struct MoveGen : Position {
    // ---- The move stack ---------------------------------------------------------------------
    // Slots are absolute: the block of ply p is p*128 .. p*128+127. A block holds at most 127
    // moves; its last slot is kept for the stop mark (a whole-side pass never writes past it).
    int move_from[MOVE_STACK_SLOTS] = {};
    int move_to[MOVE_STACK_SLOTS] = {};
    int move_score[MOVE_STACK_SLOTS] = {};
    int engine_list_end = 0;         // engine generators' counter: last filled slot after a whole-side pass
    int opponent_list_end = 0;       // the same for the opponent generators
    int gen_from = 0;                // square whose piece is being expanded
    int gen_to = 0;                  // target square handed to the named step and add routines
    int engine_captures_king = 0;    // the last whole-side engine pass reached the opponent king
    int opponent_captures_king = 0;  // the last whole-side opponent pass reached the engine king

    // The move-ordering tables, shared by all threads; set by whoever builds the record.
    OrderingTables* ordering = nullptr;

    // The input and clock poll run after every generate_engine_moves: the search control's poll,
    // set by the control floor's record; a test may point it elsewhere. Polls nothing until set.
    void (*engine_moves_poll)(MoveGen& record) = [](MoveGen&) {};

    // Whole-side passes over the side's piece list at the current ply p. Each opens the block
    // (counter = p*128, king-capture flag = 0), expands every list square once (stale entries give
    // nothing), then closes it: stop mark in the next free slot, counter = last filled slot
    // (p*128 - 1 when empty), flag = 1 if some move lands on the enemy king's square.
    // At most 127 moves are kept per block; moves beyond that are dropped (the flag still tells
    // whether the enemy king can be taken), so a pass never touches the next ply's block.
    // generate_engine_moves: all engine moves, then calls engine_moves_poll.
    void generate_engine_moves();
    // generate_engine_captures: captures and promotion pushes of the engine's pieces.
    void generate_engine_captures();
    // generate_opponent_moves: all opponent moves; no poll.
    void generate_opponent_moves();
    // generate_opponent_captures: captures and promotion pushes of the opponent's pieces.
    void generate_opponent_captures();

    // 1 if (from, to) is among the moves the engine's (opponent's) piece on `from` generates at the
    // current ply: full moves when ply < iteration_depth, capture mode otherwise. 0 when from holds no
    // piece of the side or to holds one. Writes the piece's moves into the ply's block, leaves the
    // counter at the next free slot, writes no stop mark, and clears the side's king-capture flag.
    int check_engine_move(int from, int to);
    int check_opponent_move(int from, int to);

    // 1 if the engine may castle by code 129..132 now, judged from the board alone (castle_rights is
    // the caller's test); 0 otherwise. Uses the opponent's capture generator at ply + 1; the board,
    // engine_king_sq and ply are as before on return.
    int engine_castle_legal(int code);

    // Building blocks, for callers that expand a single piece into a block they opened themselves
    // (counter set to the first slot): they read gen_from (and gen_to), write at the side's counter
    // and advance it, and set no flag and no stop mark.
    // add_*_quiet: the move gen_from -> gen_to with the quiet score.
    // add_*_capture: the same with the capture score, only if gen_to holds an enemy piece.
    // *_step: quiet onto an empty gen_to, capture onto an enemy piece, nothing otherwise.
    void add_engine_quiet();
    void add_engine_capture();
    void engine_step();
    void add_opponent_quiet();
    void add_opponent_capture();
    void opponent_step();

    // Piece routines on the piece at gen_from (a queen runs the rook and then the bishop routine).
    // *_moves: every pseudo-legal move; *_captures: captures and, for pawns, the promotion push.
    void engine_rook_moves();
    void engine_knight_moves();
    void engine_bishop_moves();
    void engine_king_moves();
    void engine_pawn_moves();
    void engine_rook_captures();
    void engine_knight_captures();
    void engine_bishop_captures();
    void engine_king_captures();
    void engine_pawn_captures();
    void opponent_rook_moves();
    void opponent_knight_moves();
    void opponent_bishop_moves();
    void opponent_king_moves();
    void opponent_pawn_moves();
    void opponent_rook_captures();
    void opponent_knight_captures();
    void opponent_bishop_captures();
    void opponent_king_captures();
    void opponent_pawn_captures();

    // Move-count walk: the number of legal move sequences from the current position, judged the
    // way the search judges legality. Counts the sequences of `depth` plies (1..60) from the
    // current position with `to_move` to move (from the initial position: the engine when it plays
    // white, the opponent when it plays black), built from both generator families and the
    // search's make/unmake steps. Legality is found one ply late: a position in which the side to
    // move can take the other king ends its line uncounted. Runs at plies 1..depth + 1 (move stack
    // blocks, moved_to / moved_piece); board, lists, king squares, keys and ply are as before on
    // return. No castles, no en passant, promotion to a queen only, as in the search.
    uint64_t walk_moves(Side to_move, int depth);

    // Rewards (penalises) the quiet move of `piece` to `to` for `side` at the current ply with
    // weight history_weight[iteration_depth - ply]: the side's piece-square order entry, and the
    // history entry keyed by the move recorded at ply - 1 when there is one (moved_to[ply - 1] != 0).
    void reward_quiet_move(Side side, int piece, int to);
    void penalise_quiet_move(Side side, int piece, int to);

    // ---- Inside the generators --------------------------------------------------------------
    enum class Kind { Rook, Knight, Bishop, King, Pawn };
    template <Side S>
    int& list_end();
    template <Side S>
    int& captures_king();
    template <Side S>
    int enemy_king_sq();
    template <Side S>
    int enemy_king_attacked();
    template <Side S>
    const int* pieces_begin();
    template <Side S>
    const int* pieces_end();
    template <Side S>
    const int* history_row(int mover);
    template <Side S>
    const int* order_row(int mover);
    inline void push_move(int& n, int from, int to, int score);
    template <Side S, bool Captures>
    void slide(int from, int mover, const int (&steps)[4], int& n);
    template <Side S, bool Captures>
    void leap(int from, int mover, const int (&steps)[8], int& n);
    template <Side S, bool Captures>
    void pawn(int from, int mover, int& n);
    template <Side S, bool Captures>
    [[gnu::always_inline]] inline void expand(int from, int& n);
    template <Side S, bool Captures>
    void generate_side();
    template <Side S>
    int check_move(int from, int to);
    template <Side S>
    void add_quiet_at_counter();
    template <Side S>
    void add_capture_at_counter();
    template <Side S>
    void step_at_counter();
    template <Side S, bool Captures, Kind K>
    void piece_at_counter();
    template <Side S>
    void generate_moves();
    template <Side S>
    void generate_captures();
    bool opponent_could_take_king();
    template <Side S>
    uint64_t walk(int depth);
    template <Side S, bool Reward>
    void update_quiet_move(int piece, int to);
};

// The side-selected counters and king-capture flags, for the walks of this floor and above.
template <Side S>
inline int& MoveGen::list_end() {
    if constexpr (S == Side::Engine)
        return engine_list_end;
    else
        return opponent_list_end;
}

template <Side S>
inline int& MoveGen::captures_king() {
    if constexpr (S == Side::Engine)
        return engine_captures_king;
    else
        return opponent_captures_king;
}

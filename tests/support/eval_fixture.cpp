/*
 * Calls the evaluator's position and pawn routines directly on a record and collects their results
 * in an EvalSums. The forms without a record work on test_record().
 */
#include "support/eval_fixture.h"

#include "eval/eval.h"
#include "game/game.h"
#include "support/game_record.h"
#include "support/position_fixture.h"

EvalSums evaluate_board(Evaluator& record) {
    init_square_tables();
    EvalSums r{};
    record.evaluate_position(0, r.mg, r.eg);
    // evaluate_position leaves its undivided sums in these fields, so they are picked up straight
    // after it.
    r.mg20 = record.eval_mg;
    r.eg20 = record.eval_eg;
    r.pawns = record.evaluate_pawns(0);
    return r;
}

EvalSums evaluate_fen(Evaluator& record, const char* placement, int colour) {
    set_position(record, placement, colour);
    return evaluate_board(record);
}

EvalSums evaluate_board() { return evaluate_board(test_record()); }

EvalSums evaluate_fen(const char* placement, int colour) {
    set_position(placement, colour);
    return evaluate_board();
}

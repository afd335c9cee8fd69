/*
 * Evaluates the position in the shared record, copying the sums left in its fields before
 * evaluate_pawns runs as a separate call.
 */
#include "support/eval_fixture.h"

#include "eval/eval.h"
#include "support/position_fixture.h"
#include "support/record.h"

EvalSums evaluate_board() {
    init_square_tables();
    EvalSums r{};
    rec.evaluate_position(0, r.mg, r.eg);
    r.mg20 = rec.eval_mg;
    r.eg20 = rec.eval_eg;
    r.pawns = rec.evaluate_pawns(0);
    return r;
}

EvalSums evaluate_fen(const char* placement, int colour) {
    set_position(placement, colour);
    return evaluate_board();
}

// Helpers for evaluation tests: evaluate a fixture position without touching either cache.
#pragma once

struct Evaluator;

struct EvalSums {
    int mg;     // middlegame result, score points
    int eg;     // endgame result, score points
    int mg20;   // middlegame sum in twentieths before the pawn term and the division
    int eg20;   // endgame sum in twentieths before the pawn term and the division
    int pawns;  // pawn-structure term in twentieths
};

// Evaluates the position on the record's board (square tables filled first).
EvalSums evaluate_board(Evaluator& record);
// Places the FEN placement on the record (the position floor's fixture) with the engine playing
// colour (0 white, 1 black) and evaluates it.
EvalSums evaluate_fen(Evaluator& record, const char* placement, int colour);

// The same on the test program's game, the placement read by the game.
EvalSums evaluate_board();
EvalSums evaluate_fen(const char* placement, int colour);

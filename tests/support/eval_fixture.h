// Helpers for evaluation tests: evaluate a fixture position without touching either cache.
#pragma once

struct EvalSums {
    int mg;     // middlegame result, score points
    int eg;     // endgame result, score points
    int mg20;   // middlegame sum in twentieths before the pawn term and the division
    int eg20;   // endgame sum in twentieths before the pawn term and the division
    int pawns;  // pawn-structure term in twentieths
};

// Evaluates the position on the board (square tables filled first).
EvalSums evaluate_board();
// Places the FEN placement with the engine playing colour (0 white, 1 black) and evaluates it.
EvalSums evaluate_fen(const char* placement, int colour);

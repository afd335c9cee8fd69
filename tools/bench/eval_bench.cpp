// Speed of the static evaluation with both caches bypassed (keys 0), over middlegame positions.
#include <benchmark/benchmark.h>

#include <cctype>
#include <memory>

#include "eval/eval.h"
#include "position/board.h"

namespace {

// Only the piece placement field of a FEN is kept, without side to move, castling rights or
// counters. The index of an entry is the benchmark's argument.
constexpr const char* POSITIONS[] = {
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R",
    "r2q1rk1/pp1bppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB1NQPBP/2RR2K1",
    "r3k2r/ppqbbppp/2nppn2/8/3NP3/2N1BP2/PPPQ2PP/2KR1B1R",
    "2kr3r/pppq1ppp/2n1bn2/2bpp3/4P3/2PP1N2/PP1NBPPP/R1BQ1RK1",
    "r4rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R",
    "3r1rk1/p4ppp/1qp1bn2/2b1p3/4P3/1BN2Q1P/PPP2PP1/R1B2RK1",
    "r2qr1k1/1b1nbppp/p2p1n2/1pp1p3/3PP3/2P2N1P/PPBN1PP1/R1BQR1K1",
};

// Puts a FEN placement on the record's board with the engine playing white and rebuilds the lists.
void place(Evaluator& record, const char* placement) {
    auto& board = record.board;
    for (int& cell : board) cell = BORDER;
    // The playable cells are 21 to 98, with files 1 to 8 in the last digit; everything around them
    // stays BORDER.
    for (int rank = 2; rank <= 9; ++rank)
        for (int file = 1; file <= 8; ++file) board[10 * rank + file] = EMPTY;
    record.engine_colour = 0;
    // The rank counts from 1 and the file from 0, because they are added to '0' and 'a' below. FEN
    // starts at a8.
    int rank = 8, file = 0;
    for (const char* p = placement; *p; ++p) {
        if (*p == '/') {
            --rank;
            file = 0;
        } else if (std::isdigit(static_cast<unsigned char>(*p))) {
            // A digit skips that many empty squares, already set to EMPTY above. In "2kr3r" the
            // king lands on file 2 (c8), the rooks on files 3 and 7 (d8 and h8).
            file += *p - '0';
        } else {
            const bool white = std::isupper(static_cast<unsigned char>(*p));
            int code = EMPTY;
            switch (std::tolower(static_cast<unsigned char>(*p))) {
                case 'p':
                    code = white ? ENGINE_PAWN : OPPONENT_PAWN;
                    break;
                case 'n':
                    code = white ? ENGINE_KNIGHT : OPPONENT_KNIGHT;
                    break;
                case 'b':
                    code = white ? ENGINE_BISHOP : OPPONENT_BISHOP;
                    break;
                case 'r':
                    code = white ? ENGINE_ROOK : OPPONENT_ROOK;
                    break;
                case 'q':
                    code = white ? ENGINE_QUEEN : OPPONENT_QUEEN;
                    break;
                case 'k':
                    code = white ? ENGINE_KING : OPPONENT_KING;
                    break;
            }
            board[record.square_from_coordinates('a' + file, '0' + rank)] = code;
            ++file;
        }
    }
    // This has to follow the loop, since the lists must match the finished board.
    record.rebuild_piece_lists();
}

// Each run measures one position; the setup before the loop is not timed.
void BM_EvaluateUncached(benchmark::State& state) {
    init_square_tables();
    const auto record = std::make_unique<Evaluator>();
    place(*record, POSITIONS[state.range(0)]);
    // DoNotOptimize keeps the compiler from dropping a call whose result is unused.
    for (auto _ : state) benchmark::DoNotOptimize(record->evaluate(0, 0));
    // One item is one evaluation, so the reported items per second are evaluations per second.
    state.SetItemsProcessed(state.iterations());
}
// DenseRange includes both ends, hence the minus one: eight positions give arguments 0 to 7.
BENCHMARK(BM_EvaluateUncached)->DenseRange(0, std::size(POSITIONS) - 1);

}  // namespace

BENCHMARK_MAIN();

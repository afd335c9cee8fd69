// The scores the real program prints in a won ending, played to mate under UCI against a defender
// the test scripts: every score is a true evaluation or a true mate, whatever the transposition
// table kept from the searches of earlier moves.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/control_match.h"
#include "support/referee.h"

namespace {

// A queen and rook against rook and knight, black to move and winning; in a game the engine
// printed scores between its evaluations and its mates here, and shuffled its queen before it saw
// the mate.
const std::string QUEEN_ENDING = "6k1/p4p2/8/2p5/3r4/P4q1P/5N2/2R3K1 b - - 1 36";
constexpr int MOST_PLIES = 80;
// Without tables no evaluation of this material comes near this; only a window bound would.
constexpr int LARGEST_EVALUATION = 7000;

std::string text_of(const RefereeMove& m) {
    std::string t{static_cast<char>('a' + m.from % 8), static_cast<char>('1' + m.from / 8),
                  static_cast<char>('a' + m.to % 8), static_cast<char>('1' + m.to / 8)};
    if (m.promotion != 0) t += static_cast<char>(m.promotion | 0x20);
    return t;
}

// The defence: a move after which the engine has no mate in one when there is one, else the first.
std::string defend(const RefereeBoard& board) {
    const std::vector<RefereeMove> moves = referee_legal_moves(board);
    for (const RefereeMove& m : moves)
        if (!referee_mates_within(referee_play(board, m), 1)) return text_of(m);
    return text_of(moves.front());
}

struct Score {
    bool mate = false;
    int value = 0;
    bool bound = false;  // only a bound, said so after the score
};

// The scores of the "info ... score" lines in text.
std::vector<Score> scores_in(const std::string& text) {
    std::vector<Score> scores;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(" score ");
        if (line.rfind("info", 0) != 0 || at == std::string::npos) continue;
        std::istringstream words(line.substr(at + 7));
        std::string kind;
        Score s;
        std::string bound;
        words >> kind >> s.value >> bound;
        s.mate = kind == "mate";
        s.bound = bound == "lowerbound" || bound == "upperbound";
        scores.push_back(s);
    }
    return scores;
}

}  // namespace

TEST(UciScores, AWonEndingPlayedToMateShowsOnlyTrueScoresAndMates) {
    EngineProcess engine;
    const std::string dir = make_scratch_dir();
    ASSERT_TRUE(!dir.empty() && start_engine(engine, ENGINE_SMALL_PATH, dir));
    for (const char* line : {"uci", "setoption name Learn value false", "ucinewgame", "isready"})
        send_line(engine, line);
    ASSERT_EQ(wait_for_line(engine, {"readyok"}, 60), "readyok");

    RefereeBoard board = referee_board(QUEEN_ENDING);
    std::string moves;
    int engine_moves = 0;
    int mate_due_by = 0;  // the engine's move by which a mate it announced must have been given
    bool mated = false;
    for (int ply = 0; ply < MOST_PLIES && !mated; ++ply) {
        std::string move;
        if (!board.white_to_move) {
            // The engine's move, on a clock long enough for it to iterate deep.
            send_line(engine, "position fen " + QUEEN_ENDING + (moves.empty() ? "" : " moves" + moves));
            const size_t from = engine.out.size();
            send_line(engine, "go wtime 10000 btime 10000");
            const std::string best = wait_for_line(engine, {"bestmove"}, 60);
            ASSERT_EQ(best.rfind("bestmove ", 0), 0u) << "after" << moves;
            ++engine_moves;
            for (const Score& s : scores_in(engine.out.substr(from))) {
                if (s.bound) continue;  // no score: nothing to hold to the band
                if (!s.mate) {
                    EXPECT_LT(s.value, LARGEST_EVALUATION) << "after" << moves;
                    EXPECT_GT(s.value, -LARGEST_EVALUATION) << "after" << moves;
                    continue;
                }
                // The engine wins here: a mate is its own, given within the moves it says.
                EXPECT_GT(s.value, 0) << "after" << moves;
                if (s.value > 0 && s.value <= 2) {
                    EXPECT_TRUE(referee_mates_within(board, s.value)) << "after" << moves;
                }
                const int due = engine_moves + s.value - 1;
                if (s.value > 0 && (mate_due_by == 0 || due < mate_due_by)) mate_due_by = due;
            }
            move = best.substr(9, best.find(' ', 9) - 9);
        } else {
            move = defend(board);
        }
        ASSERT_TRUE(referee_play_text(board, move)) << move << " after" << moves;
        moves += " " + move;
        mated = referee_legal_moves(board).empty() && referee_in_check(board);
        if (mate_due_by != 0 && !board.white_to_move && !mated) {
            EXPECT_LT(engine_moves, mate_due_by) << "a mate announced is late after" << moves;
        }
    }
    EXPECT_TRUE(mated) << "no mate after" << moves;
    EXPECT_TRUE(board.white_to_move) << "the defender gave mate after" << moves;
    EXPECT_NE(mate_due_by, 0) << "no mate announced";
    send_line(engine, "quit");
    EXPECT_EQ(stop_engine(engine), 0);
}

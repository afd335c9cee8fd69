// Won endings played out with the real search at a fixed depth per move against a defender that
// keeps its king as mobile as it can: the engine mates within the fifty-move rule and never
// stalemates, as white and as black, also where most of its moves would stalemate.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control/control.h"
#include "driver/driver.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/types.h"
#include "search/search_thread.h"
#include "support/control_setup.h"
#include "support/position_fixture.h"
#include "support/record.h"

namespace {

constexpr int DEPTH = 9;            // iterations per engine move
constexpr int MOVE_LIMIT = 50;      // engine moves: the fifty-move rule with the defender's replies
constexpr int CAPTURE_BONUS = 100;  // the defender takes a piece left en prise before all else

struct Ending {
    const char* name;
    const char* placement;  // white is the strong side; the engine plays white or black
};

const Ending ENDINGS[] = {
    {"queen_central_king", "8/8/8/3k4/8/8/8/4K1Q1"},
    {"queen_d7_king_a8", "k7/3Q4/8/8/8/8/8/4K3"},  // d7c7 stalemates
    {"queen_g1_kings_f7_h8", "7k/5K2/8/8/8/8/8/6Q1"},
    {"queen_b1_kings_c7_a8", "k7/2K5/8/8/8/8/8/1Q6"},
    {"rook_a1", "8/8/8/4k3/8/8/8/R3K3"},
    {"rook_h1_king_on_d4", "8/8/8/8/3k4/8/8/4K2R"},
    {"rook_a8_side", "R7/8/8/8/8/5k2/8/6K1"},
    {"rook_h1_kings_c7_a8", "k7/2K5/8/8/8/8/8/7R"},  // every rook move along rank 7 stalemates
    {"queen_against_pawn", "8/p7/8/8/8/3k4/8/4K2Q"},
};

// The same placement with the colours exchanged and the board mirrored top to bottom.
std::string colours_exchanged(const char* placement) {
    std::string ranks[8];
    int r = 0;
    for (const char* c = placement; *c != '\0'; ++c) {
        if (*c == '/') {
            ++r;
            continue;
        }
        const char ch = *c;
        ranks[r] += std::isalpha(static_cast<unsigned char>(ch))
                        ? static_cast<char>(std::isupper(static_cast<unsigned char>(ch)) ? std::tolower(ch)
                                                                                         : std::toupper(ch))
                        : ch;
    }
    std::string out;
    for (int k = 7; k >= 0; --k) out += ranks[k] + (k > 0 ? "/" : "");
    return out;
}

// Number of the opponent's legal moves in the position on the board (as if it were to move).
int opponent_mobility() {
    rec.build_opponent_move_list();
    return rec.opponent_move_list_last + 1;
}

// The defender's reply: a capture first, else the move after which its king keeps the most moves.
void play_defender_move() {
    rec.build_opponent_move_list();
    const int last = rec.opponent_move_list_last;
    int list_from[OPPONENT_MOVE_LIST_SIZE], list_to[OPPONENT_MOVE_LIST_SIZE];
    for (int i = 0; i <= last; ++i) {
        list_from[i] = rec.opponent_move_list_from[i];
        list_to[i] = rec.opponent_move_list_to[i];
    }
    int best = -1, best_score = -1;
    for (int i = 0; i <= last; ++i) {
        const int from = list_from[i], to = list_to[i];
        const int mover = rec.board[from], victim = rec.board[to];
        rec.board[from] = EMPTY;
        rec.board[to] = mover;
        const int score = (victim != EMPTY ? CAPTURE_BONUS : 0) + opponent_mobility();
        rec.board[to] = victim;
        rec.board[from] = mover;
        if (score > best_score) {
            best_score = score;
            best = i;
        }
    }
    ASSERT_GE(best, 0);
    rec.promotion_piece = OPPONENT_QUEEN;
    rec.opponent_from = list_from[best];
    rec.opponent_to = list_to[best];
    rec.apply_game_move(rec.opponent_from, rec.opponent_to, rec.promotion_piece);
}

class WonEnding : public ::testing::TestWithParam<std::tuple<Ending, int>> {};

TEST_P(WonEnding, IsMatedWithoutStalemate) {
    const auto& [ending, colour] = GetParam();
    const std::string placement = colour == 0 ? ending.placement : colours_exchanged(ending.placement);
    control_init();
    set_position(placement.c_str(), colour);
    build_attack_tables();
    rec.set_castle_rights(0);
    rec.history.snapshot_count = 0;
    rec.iteration_limit = DEPTH;
    std::string game;
    for (int n = 1; n <= MOVE_LIMIT; ++n) {
        // The engine's move, announced as the game does, and its snapshot for repetitions.
        testing::internal::CaptureStdout();
        rec.think();
        std::fflush(stdout);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(rec.best_from, 0) << game;
        game += std::string(rec.move_to_text(rec.best_from, rec.best_to)) + " ";
        rec.apply_game_move(rec.best_from, rec.best_to, rec.promotion_piece);
        rec.rebuild_piece_lists();
        rec.store_snapshot();

        rec.build_opponent_move_list();
        if (const char* result = rec.opponent_no_move_result()) {
            EXPECT_STREQ(result, colour == 0 ? "1-0 {White mates}\n" : "0-1 {Black mates}\n") << game;
            if (std::getenv("SHOW_GAMES")) std::fprintf(stderr, "%d moves: %s\n", n, game.c_str());
            rec.iteration_limit = 50;
            return;
        }
        play_defender_move();
        game += std::string(rec.move_to_text(rec.opponent_from, rec.opponent_to)) + " ";
        rec.rebuild_piece_lists();
        rec.compute_keys();
    }
    rec.iteration_limit = 50;
    FAIL() << "no mate in " << MOVE_LIMIT << " moves: " << game;
}

INSTANTIATE_TEST_SUITE_P(Endings, WonEnding,
                         ::testing::Combine(::testing::ValuesIn(ENDINGS), ::testing::Values(0, 1)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == 0 ? "_as_white" : "_as_black");
                         });

}  // namespace

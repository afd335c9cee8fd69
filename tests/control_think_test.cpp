// Iterative deepening: the exits of think (no move, forced move, time test, abort, mate, depth
// limit), the clock bookkeeping of each, the soft-budget adjustment and the thinking line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "book/book.h"
#include "control/control.h"
#include "driver/driver.h"
#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/make.h"
#include "position/tt.h"
#include "search/search_thread.h"
#include "support/book_scratch.h"
#include "support/control_setup.h"
#include "support/iteration_reports.h"
#include "support/position_fixture.h"
#include "support/record.h"

namespace {

int sq(const char* name) { return rec.square_from_coordinates(name[0], name[1]); }

void start_capture() { testing::internal::CaptureStdout(); }
std::string captured() {
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

int iteration() { return rec.pv_end - 1; }  // the running iteration, unchanged by reductions

// ---- What think reports ---------------------------------------------------------------------

// A move found, or input inside the search ending the game or the program: think says which.
TEST(ThinkOutcomes, SayHowTheSearchEnded) {
    struct Case {
        void (*poll)(MoveGen& record);
        ThinkOutcome outcome;
    };
    const Case cases[] = {
        {[](MoveGen& record) { static_cast<Searcher&>(record).control->poll_input(); }, ThinkOutcome::Moved},
        {[](MoveGen&) { jump_to_restart_point(); }, ThinkOutcome::NewGame},
        {[](MoveGen&) { quit_program(); }, ThinkOutcome::Quit},
    };
    for (const Case& c : cases) {
        control_init();
        set_position("6k1/5ppp/8/8/8/8/5PPP/R5K1", 0);  // a1a8 mates
        rec.iteration_limit = 6;
        const auto installed = rec.engine_moves_poll;
        rec.engine_moves_poll = c.poll;
        start_capture();
        const ThinkOutcome outcome = rec.think();
        captured();
        rec.engine_moves_poll = installed;
        EXPECT_EQ(outcome, c.outcome);
        if (outcome == ThinkOutcome::Moved) {
            EXPECT_EQ(rec.best_from, sq("a1"));
        }
    }
}

// The tables' warmers (making them resident after a clear) hold back for the whole search, however
// it ends, and go on after it: beside a search they would slow its own first touches.
bool warmers_held = false;
bool warmers_held_throughout = true;
void note_warmers(MoveGen&) {
    const bool held = rec.tt->warmer.paused && rec.ordering->warmer.paused;
    warmers_held = true;
    warmers_held_throughout = warmers_held_throughout && held;
}

TEST(ThinkOutcomes, TheTablesWarmersWaitWhileItSearches) {
    const std::pair<void (*)(MoveGen&), ThinkOutcome> cases[] = {
        {[](MoveGen& record) {
             note_warmers(record);
             static_cast<Searcher&>(record).control->poll_input();
         },
         ThinkOutcome::Moved},
        {[](MoveGen& record) {
             note_warmers(record);
             jump_to_restart_point();
         },
         ThinkOutcome::NewGame},
        {[](MoveGen& record) {
             note_warmers(record);
             quit_program();
         },
         ThinkOutcome::Quit},
    };
    for (const auto& [poll, outcome] : cases) {
        control_init();
        set_position("6k1/5ppp/8/8/8/8/5PPP/R5K1", 0);
        rec.iteration_limit = 6;
        warmers_held = false;
        warmers_held_throughout = true;
        const auto installed = rec.engine_moves_poll;
        rec.engine_moves_poll = poll;
        start_capture();
        EXPECT_EQ(rec.think(), outcome);
        captured();
        rec.engine_moves_poll = installed;
        EXPECT_TRUE(warmers_held) << "the poll never ran";
        EXPECT_TRUE(warmers_held_throughout);
        EXPECT_FALSE(rec.tt->warmer.paused);
        EXPECT_FALSE(rec.ordering->warmer.paused);
    }
}

// ---- No legal move, a single legal move ----------------------------------------------------

struct NoMoveCase {
    const char* name;
    const char* placement;
    int in_check;
};

const NoMoveCase NO_MOVE_CASES[] = {
    {"stalemate", "k7/2Q5/1K6/8/8/8/8/8", 0},
    {"checkmate", "k7/1Q6/1K6/8/8/8/8/8", 1},
};

class ThinkWithoutMove : public ::testing::TestWithParam<NoMoveCase> {};

TEST_P(ThinkWithoutMove, ReturnsNoMoveAndLeavesTheClock) {
    const NoMoveCase& c = GetParam();
    control_init();
    set_position(c.placement, 1);  // the engine plays black and is to move
    rec.best_from = rec.best_to = rec.opponent_from = rec.opponent_to = 55;
    rec.clock_seconds = 100;
    rec.increment_seconds = 5;
    start_capture();
    const ThinkOutcome outcome = rec.think();
    EXPECT_EQ(captured(), "");
    EXPECT_EQ(outcome, ThinkOutcome::NoMove);
    EXPECT_EQ(rec.best_from, 0);
    EXPECT_EQ(rec.best_to, 0);
    EXPECT_EQ(rec.opponent_from, 0);
    EXPECT_EQ(rec.opponent_to, 0);
    EXPECT_EQ(rec.in_check[rec.ply], c.in_check) << "the driver tells mate from stalemate by this";
    EXPECT_EQ(rec.clock_seconds, 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThinkWithoutMove, ::testing::ValuesIn(NO_MOVE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Black king a8 against Kc6 and Rb1: a8a7 is the only move.
constexpr const char* ONE_MOVE = "k7/8/2K5/8/8/8/8/1R6";

TEST(Think, SingleLegalMoveIsPlayedAtOnceAndGainsTheIncrement) {
    control_init();
    set_position(ONE_MOVE, 1);
    rec.clock_seconds = 100;
    rec.increment_seconds = 5;
    use_scripted_child();
    start_capture();
    rec.think();
    EXPECT_EQ(captured(), "Only one move..making it straight away..\n");
    EXPECT_EQ(rec.best_from, sq("a8"));
    EXPECT_EQ(rec.best_to, sq("a7"));
    EXPECT_EQ(rec.clock_seconds, 105);
    EXPECT_EQ(child_call_count, 0) << "nothing is searched";
}

TEST(Think, SingleLegalMoveIsSearchedWhilePondering) {
    control_init();
    set_position(ONE_MOVE, 1);
    rec.pondering = 1;
    rec.iteration_limit = 4;
    rec.clock_seconds = 100;
    use_scripted_child();
    start_capture();
    rec.think();
    EXPECT_EQ(captured(), "");
    EXPECT_GT(child_call_count, 0);
    EXPECT_EQ(rec.best_from, sq("a8"));
    EXPECT_EQ(rec.clock_seconds, 100);
}

// ---- Book ------------------------------------------------------------------------------------

struct BookCase {
    const char* name;
    const char* book_move;
    bool book_allowed;  // the search's limits let the book answer
    bool played;        // a legal book move is played without a search
};

const BookCase BOOK_CASES[] = {
    {"legal_book_move_is_played", "e2e4", true, true},
    {"illegal_book_move_is_searched_over", "e2e5", true, false},
    {"limits_without_book_search", "e2e4", false, false},
};

class ThinkWithBook : public ::testing::TestWithParam<BookCase> {};

TEST_P(ThinkWithBook, ChargesTheBookMoveAndPlaysItOnlyIfLegal) {
    const BookCase& c = GetParam();
    control_init();
    book_enter_scratch_dir();
    set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0);
    const int key = static_cast<int32_t>(static_cast<uint32_t>(rec.hash_key));
    book_write_file("tessbook.w", std::to_string(key) + "\n" + c.book_move + "\n3\n");
    rec.book_countdown = 2;
    rec.iteration_limit = 4;
    rec.clock_seconds = 100;
    rec.increment_seconds = 3;
    rec.search_limits.book = c.book_allowed;
    use_scripted_child();
    rec.think();
    book_leave_scratch_dir();

    if (!c.book_allowed) {
        EXPECT_GT(child_call_count, 0);
        EXPECT_EQ(rec.book_countdown, 2) << "the book's tries are kept for later searches";
        return;
    }
    EXPECT_NEAR(rec.clock_seconds, 102.8, 1e-9) << "the increment less 0.2 s";
    if (c.played) {
        EXPECT_EQ(rec.best_from, sq("e2"));
        EXPECT_EQ(rec.best_to, sq("e4"));
        EXPECT_EQ(child_call_count, 0);
    } else {
        EXPECT_GT(child_call_count, 0);
        EXPECT_FALSE(rec.best_from == sq("e2") && rec.best_to == sq("e5"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ThinkWithBook, ::testing::ValuesIn(BOOK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// In the opening a search reads the learn file first, unless its limits say not to.
TEST(Think, ReadsTheLearnFileInTheOpeningOnlyWhereTheLimitsAllow) {
    for (const bool allowed : {true, false}) {
        control_init();
        book_enter_scratch_dir();
        set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0);
        book_write_file("learn.w", "9\n90\n35\n55\n6\n");
        rec.set_learning(true);
        rec.clear_learn_table();
        rec.move_number = 1;
        rec.last_book_move_number = 0;
        rec.book_countdown = 0;
        rec.iteration_limit = 3;
        rec.search_limits.read_learn_file = allowed;
        use_scripted_child();
        testing::internal::CaptureStderr();
        rec.think();
        const std::string said = testing::internal::GetCapturedStderr();
        book_leave_scratch_dir();
        EXPECT_EQ(rec.learn->learn_key[0], allowed ? 9 : 0) << allowed;
        EXPECT_EQ(said, "") << allowed;
        rec.clear_learn_table();
    }
}

// ---- Thinking line ---------------------------------------------------------------------------

// Engine king a1 alone against the king h8: three moves, none reduced.
constexpr const char* LONE_KING = "7k/8/8/8/8/8/8/K7";

TEST(Think, PrintsTheThinkingLineFromIterationTwelve) {
    control_init();
    set_position(LONE_KING, 0);
    rec.iteration_limit = 13;
    use_scripted_child();
    static int a2;
    a2 = sq("a2");
    child_score = [](int) { return rec.moved_to[1] == a2 ? 37 : 0; };
    child_hook = [](int) {
        // What the opponent node below the root would leave: its reply h8g8.
        rec.pv_from[2][2] = rec.square_from_coordinates('h', '8');
        rec.pv_to[2][2] = rec.square_from_coordinates('g', '8');
        rec.pv_from[2][3] = 0;
    };
    start_capture();
    rec.think();
    const std::string out = captured();

    int calls_through_12 = 0;
    for (int i = 0; i < child_call_count; ++i) calls_through_12 += child_calls[i].depth <= 12;
    const std::string expected = "11 37 0 " + std::to_string(calls_through_12) + " a1a2 h8g8 \n" +
                                 "12 37 0 " + std::to_string(child_call_count) + " a1a2 h8g8 \n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(rec.best_from, sq("a1"));
    EXPECT_EQ(rec.best_to, sq("a2"));
    EXPECT_EQ(rec.killer1_to[1], sq("a2")) << "the PV becomes the killers";
    EXPECT_EQ(rec.killer1_to[2], sq("g8"));
}

// ---- Soft budget adjustment ------------------------------------------------------------------

// Engine king b1 and rook h1 against the king a8.
constexpr const char* KING_AND_ROOK = "k7/8/8/8/8/8/8/1K5R";

TEST(Think, SoftBudgetFollowsTheStabilityOfTheBestMoveFromIterationEight) {
    control_init();
    set_position(KING_AND_ROOK, 0);
    rec.iteration_limit = 12;
    rec.soft_budget = 1000;
    use_scripted_child();
    // Best move by iteration: A = b1c2, B = h1h5 (both squares differ from A), C = b1b2 (same
    // from-square as A). Changes before iteration 8 do not count.
    static int best_to_by_iteration[13];
    const char* plan[13] = {"", "", "", "c2", "c2", "h5", "c2", "c2", "h5", "h5", "c2", "b2", "b2"};
    for (int d = 3; d <= 12; ++d) best_to_by_iteration[d] = sq(plan[d]);
    child_score = [](int) { return rec.moved_to[1] == best_to_by_iteration[iteration()] ? 50 : 0; };

    rec.think();

    // 8: A -> B both differ (x1.01); 9: B confirmed (x0.99); 10: B -> A both differ (x1.01);
    // 11: A -> C one square equal (unchanged); 12: C confirmed (x0.99).
    EXPECT_NEAR(rec.soft_budget, 1000 * 1.01 * 0.99 * 1.01 * 0.99, 1e-9);
    EXPECT_EQ(rec.best_from, sq("b1"));
    EXPECT_EQ(rec.best_to, sq("b2"));
}

// ---- Stopping between iterations -------------------------------------------------------------

struct StopCase {
    const char* name;
    double soft, budget;
    int score3, score4;  // the score of every move in iteration 3, and from iteration 4 on
    int last_iteration;  // the iteration after which the time test stops the search
};

// The elapsed time stays 0, so a negative budget is always exceeded.
const StopCase STOP_CASES[] = {
    {"soft_budget_stops", -1, 1e9, 1000, 1000, 3},
    {"main_budget_stops_a_falling_score", -1, -1, -150, -150, 3},
    {"falling_score_ignores_soft_budget", -1, 1e9, -150, -150, 4},
    {"losing_score_ignores_both", -1, -1, -500, -500, 4},
    {"losing_score_runs_on", -1, -1, -500, -900, 5},
};

class ThinkStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(ThinkStops, AfterTheRightIteration) {
    const StopCase& c = GetParam();
    control_init();
    set_position(LONE_KING, 0);
    rec.clock_seconds = 100;
    rec.increment_seconds = 3;
    rec.soft_budget = c.soft;
    rec.time_budget = c.budget;
    use_scripted_child();
    static StopCase current;
    current = c;
    static int deepest;
    deepest = 0;
    child_score = [](int) {
        if (iteration() > deepest) deepest = iteration();
        if (iteration() == 3) return current.score3;
        return current.score4;
    };
    rec.think();
    EXPECT_EQ(deepest, c.last_iteration);
    EXPECT_EQ(rec.search_aborted, SearchAborted::Stop);
    EXPECT_EQ(rec.clock_seconds, 103) << "the increment less the (zero) elapsed time";
    EXPECT_NE(rec.best_from, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThinkStops, ::testing::ValuesIn(STOP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Think, MateScoreEndsTheSearchWithoutChargingTheClock) {
    control_init();
    set_position(LONE_KING, 0);
    rec.clock_seconds = 100;
    rec.increment_seconds = 3;
    use_scripted_child();
    static int deepest;
    deepest = 0;
    child_score = [](int) {
        if (iteration() > deepest) deepest = iteration();
        return rec.moved_to[1] == rec.square_from_coordinates('b', '2') ? 9500 : 0;
    };
    rec.think();
    EXPECT_EQ(deepest, 3);
    EXPECT_EQ(rec.root_score, 9500);
    EXPECT_EQ(rec.best_to, sq("b2"));
    EXPECT_EQ(rec.clock_seconds, 100);
}

// ---- Abort during an iteration ---------------------------------------------------------------

struct AbortCase {
    const char* name;
    int iteration;        // the iteration in which the search is stopped
    bool after_new_best;  // stopped on the first call (false) or once a2 has become the best
    const char* best;     // expected move played
    double clock_after;   // from 100 with increment 3 and no elapsed time
};

// b2 is best up to iteration 4, a2 from iteration 5 on.
const AbortCase ABORT_CASES[] = {
    {"before_any_move_keeps_previous_best", 5, false, "b2", 103},
    {"after_a_completed_move_takes_it", 5, true, "a2", 103},
    {"early_abort_leaves_the_clock", 3, false, "b2", 100},
};

class ThinkAborts : public ::testing::TestWithParam<AbortCase> {};

TEST_P(ThinkAborts, KeepsTheBestCompletedWork) {
    const AbortCase& c = GetParam();
    control_init();
    set_position(LONE_KING, 0);
    rec.clock_seconds = 100;
    rec.increment_seconds = 3;
    use_scripted_child();
    static AbortCase current;
    static int last_iteration;
    current = c;
    last_iteration = 0;
    child_score = [](int) {
        const int best =
            iteration() >= 5 ? rec.square_from_coordinates('a', '2') : rec.square_from_coordinates('b', '2');
        return rec.moved_to[1] == best ? 20 : 0;
    };
    child_hook = [](int) {
        last_iteration = iteration();
        if (iteration() != current.iteration) return;
        if (!current.after_new_best || rec.pv_to[1][1] == rec.square_from_coordinates('a', '2'))
            rec.search_aborted = SearchAborted::Stop;
    };
    rec.think();
    EXPECT_EQ(last_iteration, c.iteration);
    EXPECT_EQ(rec.best_from, sq("a1"));
    EXPECT_EQ(rec.best_to, sq(c.best));
    EXPECT_EQ(rec.clock_seconds, c.clock_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThinkAborts, ::testing::ValuesIn(ABORT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Depth limit while pondering -------------------------------------------------------------

TEST(Think, PonderSearchEndsAtIterationFortyNine) {
    control_init();
    set_position(LONE_KING, 0);
    rec.pondering = 1;
    rec.opponent_from = rec.opponent_to = 77;
    rec.clock_seconds = 100;
    use_scripted_child();
    static int deepest;
    deepest = 0;
    child_score = [](int) {
        if (iteration() > deepest) deepest = iteration();
        return rec.moved_to[1] == rec.square_from_coordinates('b', '2') ? 9500 : 0;  // no mate stop
    };
    start_capture();
    rec.think();
    const std::string out = captured();
    EXPECT_EQ(deepest, 49);
    const std::string tail = "Erk! Max search depth reached...\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_NE(out.find("\n48 9500 0 "), std::string::npos) << "iteration 49 prints depth 48";
    EXPECT_EQ(rec.opponent_from, 0);
    EXPECT_EQ(rec.opponent_to, 0);
    EXPECT_EQ(rec.best_to, sq("b2"));
    EXPECT_EQ(rec.clock_seconds, 100);
}

// ---- Tiny clocks -------------------------------------------------------------------------------

TEST(Think, TinyClocksStopTheSearchWithinTheHardCap) {
    // A real search from the initial position under a sudden-death clock of a few tenths of a
    // second: it must end within its hard cap (a few milliseconds), not at the first poll past
    // 100 ms. With no time control at all (clock 0) it still runs to that poll.
    struct Case {
        double clock;
        double min_ms, max_ms;
    };
    const Case cases[] = {{0.33, 0, 80}, {0.6, 0, 95}, {0, 100, 1000}};
    for (const Case& c : cases) {
        // A loaded machine can hold a search up past its cap: the quickest of three runs counts.
        int quickest = 1 << 30;
        for (int run = 0; run < 3; ++run) {
            control_init();
            set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0);
            rec.increment_mode = 1;
            rec.increment_seconds = 0;
            rec.move_number = 60;
            rec.book_countdown = 0;
            rec.clock_seconds = c.clock;
            rec.allocate_time();
            const int start = clock_ms();
            start_capture();
            rec.think();
            captured();
            const int took = clock_ms() - start;
            EXPECT_GE(took, c.min_ms) << c.clock;  // a lower bound holds on every run
            EXPECT_NE(rec.best_from, 0);
            if (took < quickest) quickest = took;
        }
        EXPECT_LE(quickest, c.max_ms) << c.clock;
    }
}

// ---- What each iteration reports -----------------------------------------------------------

// Think with the reports recorded, the console's printer back afterwards.
void think_recording_reports() {
    reports.clear();
    rec.iteration_report_hook = record;
    rec.think();
    rec.iteration_report_hook = print_console_thinking_line;
}

// The deepest the iteration went, counted as its depth is: never below that depth, beyond it where
// captures go on, and each search's own (the one-ply pass of the next search reports its one ply).
TEST(ThinkReports, SelectiveDepthIsTheIterationsDeepestAndNeverBelowItsDepth) {
    control_init();
    set_position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", 0);
    rec.set_castle_rights(3);
    rec.iteration_limit = 8;
    think_recording_reports();
    ASSERT_EQ(reports.size(), 7u);
    bool beyond = false;
    for (const Report& r : reports) {
        EXPECT_GE(r.sel_depth, r.iteration - 1) << "iteration " << r.iteration;
        EXPECT_LT(r.sel_depth, MAX_PLY) << "iteration " << r.iteration;
        beyond = beyond || r.sel_depth > r.iteration - 1;
    }
    EXPECT_TRUE(beyond) << "captures and checks reach beyond the depth in this position";

    set_position("7k/8/8/8/8/8/8/R3K3", 0);
    rec.iteration_limit = 3;
    think_recording_reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].sel_depth, 1) << "the one-ply pass searches one ply";
}

// Node counts are 64 bits from the counter to the printed line: a search that counts past 2^31
// reports the whole count, ever growing, and the console prints it in full.
TEST(ThinkReports, NodeCountsBeyondTwoToThe31stSurvive) {
    control_init();
    set_position(LONE_KING, 0);
    rec.iteration_limit = 5;
    use_scripted_child();
    child_hook = [](int) { rec.node_count += int64_t{1} << 31; };
    think_recording_reports();
    ASSERT_EQ(reports.size(), 4u);
    for (size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].nodes, int64_t{3} << 31) << i;  // three root moves at least
        EXPECT_GT(reports[i].nodes, reports[i - 1].nodes) << i;
    }
    EXPECT_EQ(rec.searched_nodes(), rec.node_count);

    start_capture();
    print_console_thinking_line(
        {.iteration = 12, .score = -5, .seconds = 1.5, .nodes = 5000000123, .pv = "a1a2 "});
    EXPECT_EQ(captured(), "11 -5 150 5000000123 a1a2 \n");
}

// An iteration whose first move failed low and then high on the narrowed window, and was not
// searched again, reports its score as a lower bound; a settled one as exact.
TEST(ThinkReports, AScoreTheWindowOnlyBoundedIsReportedAsABound) {
    control_init();
    set_position(LONE_KING, 0);
    rec.search_limits.depth = 2;  // iterations 2 and 3
    use_scripted_child();
    child_score = [](int call) {
        const ChildCall& c = child_calls[call];
        if (call == 0) return c.alpha - 50;  // the first move fails low
        if (call == 1) return c.beta + 50;   // and then high
        return -30000;                       // the other moves are lost
    };
    think_recording_reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].bound, ScoreBound::Exact);
    EXPECT_EQ(reports[1].bound, ScoreBound::Lower);
    EXPECT_EQ(reports[1].score, child_calls[1].beta + 50);
    EXPECT_EQ(rec.root_score_bound, ScoreBound::Lower);
}

TEST(Think, AnIterationWithoutALineKeepsTheMoveBefore) {
    // Two queens mate the lone white king soon; an iteration failed low to the floor and ended
    // with an empty line, and the engine, not in check with two legal moves, announced a
    // stalemate. Whatever the iterations do, think returns one of the king's legal moves.
    control_init();
    set_position("8/8/8/8/8/3k2K1/8/2q4q", 0);
    rec.set_castle_rights(0);
    rec.think();
    EXPECT_EQ(rec.best_from, sq("g3"));
    EXPECT_TRUE(rec.best_to == sq("f2") || rec.best_to == sq("g4")) << rec.best_to;
}

}  // namespace

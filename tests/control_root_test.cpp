// The root: legal list construction, the aspiration windows and re-searches of root_search, late
// move reductions, subtree-size ordering, the learned-position record, and sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "book/book.h"
#include "control/control.h"
#include "eval/eval.h"
#include "movegen/movestack.h"
#include "position/board.h"
#include "position/keys.h"
#include "search/search_thread.h"
#include "support/control_setup.h"
#include "support/position_fixture.h"
#include "support/record.h"

namespace {

using Move = std::pair<int, int>;

int sq(const char* name) { return rec.square_from_coordinates(name[0], name[1]); }
Move mv(const char* from, const char* to) { return {sq(from), sq(to)}; }

void put_root_list(const std::vector<Move>& moves, int material = 0) {
    int s = ROOT_FIRST_SLOT;
    for (const Move& m : moves) {
        rec.move_from[s] = m.first;
        rec.move_to[s] = m.second;
        rec.move_score[s] = 0;
        rec.root_move_material[s] = material;
        ++s;
    }
    rec.engine_list_end = s - 1;
}

std::vector<Move> root_list() {
    std::vector<Move> list;
    for (int s = ROOT_FIRST_SLOT; s <= rec.engine_list_end; ++s)
        list.emplace_back(rec.move_from[s], rec.move_to[s]);
    return list;
}

// White engine: rook a1, king e1; black king h8. No move of the list below gives check.
constexpr const char* ROOK_AND_KING = "7k/8/8/8/8/8/8/R3K3";
std::vector<Move> rook_moves(int n) {
    const std::vector<Move> all = {mv("a1", "a2"), mv("a1", "a3"), mv("a1", "a4"),
                                   mv("a1", "a5"), mv("a1", "a6"), mv("a1", "b1")};
    return {all.begin(), all.begin() + n};
}

struct Snapshot {
    int cells[BOARD_CELLS];
    uint64_t hash, pawns;
};
Snapshot snapshot() {
    Snapshot s;
    std::memcpy(s.cells, rec.board, sizeof rec.board);
    s.hash = rec.hash_key;
    s.pawns = rec.pawn_key;
    return s;
}
void expect_unchanged(const Snapshot& before) {
    EXPECT_EQ(0, std::memcmp(before.cells, rec.board, sizeof rec.board)) << "board not restored";
    EXPECT_EQ(before.hash, rec.hash_key);
    EXPECT_EQ(before.pawns, rec.pawn_key);
}

// ---- Aspiration windows -------------------------------------------------------------------

struct Window {
    int beta, alpha;
    bool operator==(const Window&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Window& w) {
    return out << "(" << w.alpha << ", " << w.beta << ")";
}

struct WindowCase {
    const char* name;
    int alpha, beta;
    int moves;
    std::vector<int> scores;      // returned by the child searches, in call order
    std::vector<Window> windows;  // the windows the root must search with, in call order
    int result;
    int best;  // index of the best move in the list
    ScoreBound bound = ScoreBound::Exact;
};

const WindowCase WINDOW_CASES[] = {
    // Two fail lows of the first move: beta to the middle of the old window, alpha down by a
    // growing step (16, then 25, then 36).
    {"first_move_fails_low_twice",
     50,
     82,
     2,
     {40, 30, 20, 10},
     {{82, 50}, {66, 34}, {58, 9}, {21, 20}},
     20,
     0},
    // A later move beats alpha 55 on its zero window: re-searched with alpha 55 and beta 56 + 16,
    // then 72 + 25 when it fails high again.
    {"later_move_fails_high_twice",
     45,
     77,
     3,
     {55, 60, 80, 90, 0},
     {{77, 45}, {56, 55}, {72, 55}, {97, 55}, {91, 90}},
     90,
     1},
    {"first_move_fails_high", 50, 82, 2, {100, 90, 0}, {{82, 50}, {98, 50}, {91, 90}}, 90, 0},
    // A later move that fails high and then drops back stays the best, alpha back at 55.
    {"fail_high_then_drop_keeps_the_move",
     45,
     77,
     3,
     {55, 60, 50, 0},
     {{77, 45}, {56, 55}, {72, 55}, {56, 55}},
     55,
     1},
    // Mate scores of 31999 and more are taken without a re-search: a fail high left as it was.
    {"mate_score_is_accepted",
     50,
     82,
     2,
     {31999, 0},
     {{82, 50}, {32000, 31999}},
     31999,
     0,
     ScoreBound::Lower},
    // After a fail low the first move fails high on the narrowed window and is not searched again:
    // its score is only a lower bound.
    {"fail_low_then_high_is_a_lower_bound",
     50,
     82,
     2,
     {40, 70, 0},
     {{82, 50}, {66, 34}, {71, 70}},
     70,
     0,
     ScoreBound::Lower},
    // Beta beyond 32000 is clamped to 31999.
    {"beta_is_capped",
     31900,
     31990,
     2,
     {31995, 31995, 0},
     {{31990, 31900}, {31999, 31900}, {31996, 31995}},
     31995,
     0},
    // (beta + t) / 2 truncates toward zero: (-17 - 50) / 2 = -33.
    {"negative_midpoint_truncates",
     -50,
     -17,
     2,
     {-60, -40, -50},
     {{-17, -50}, {-33, -66}, {-39, -40}},
     -40,
     0},
    // Alpha never drops below -31999.
    {"alpha_floor",
     -31990,
     -31958,
     2,
     {-31995, -31990, -32000},
     {{-31958, -31990}, {-31974, -31999}, {-31989, -31990}},
     -31990,
     0},
};

class RootWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(RootWindows, SearchesTheWorkedWindowSequence) {
    const WindowCase& c = GetParam();
    control_init();
    set_position(ROOK_AND_KING, 0);
    const std::vector<Move> moves = rook_moves(c.moves);
    put_root_list(moves, 0);
    rec.iteration_depth = 3;
    const Snapshot before = snapshot();
    use_scripted_child();
    script_child(c.scores, -30000);

    const int result = rec.root_search(c.alpha, c.beta);

    std::vector<Window> windows;
    for (int i = 0; i < child_call_count; ++i) {
        windows.push_back({child_calls[i].beta, child_calls[i].alpha});
        EXPECT_TRUE(child_calls[i].keys_match) << "call " << i;
    }
    EXPECT_EQ(windows, c.windows);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(rec.root_score_bound, c.bound);
    EXPECT_EQ(rec.killer1_from[1], moves[c.best].first);
    EXPECT_EQ(rec.killer1_to[1], moves[c.best].second);
    EXPECT_EQ(rec.pv_from[1][1], moves[c.best].first);
    EXPECT_EQ(rec.move_from[ROOT_FIRST_SLOT], moves[c.best].first);
    EXPECT_EQ(rec.move_to[ROOT_FIRST_SLOT], moves[c.best].second);
    EXPECT_EQ(rec.move_score[ROOT_FIRST_SLOT], BEST_ROOT_MOVE_SCORE);
    expect_unchanged(before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RootWindows, ::testing::ValuesIn(WINDOW_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RootSearch, FirstMoveFailingLowAtTheAlphaFloorIsNotSearchedAgain) {
    // A child that keeps returning the lowest bound must not keep the first move re-searching:
    // the window has nowhere left to widen.
    control_init();
    set_position(ROOK_AND_KING, 0);
    put_root_list(rook_moves(2), 0);
    rec.iteration_depth = 3;
    use_scripted_child();
    script_child({}, -31999);

    EXPECT_EQ(rec.root_search(-31990, -31958), -31999);
    std::vector<Window> windows;
    for (int i = 0; i < child_call_count; ++i) windows.push_back({child_calls[i].beta, child_calls[i].alpha});
    const std::vector<Window> expected = {{-31958, -31990}, {-31974, -31999}, {-31998, -31999}};
    EXPECT_EQ(windows, expected);
    // No move reached the floor: every one is at most that.
    EXPECT_EQ(rec.root_score_bound, ScoreBound::Upper);
}

TEST(RootSearch, AbortKeepsTheBestMoveFromBeforeAndStopsTheLoop) {
    control_init();
    set_position(ROOK_AND_KING, 0);
    const std::vector<Move> moves = rook_moves(4);
    put_root_list(moves);
    rec.iteration_depth = 5;
    use_scripted_child();
    script_child({10, 50, 60});  // the second move's 50 arrives after the abort: worth nothing
    child_hook = [](int call) {
        if (call == 1) rec.search_aborted = SearchAborted::Stop;
    };
    const int learned_before = rec.learn->learn_key[static_cast<int32_t>(rec.hash_key) & (LEARN_ENTRIES - 1)];

    EXPECT_EQ(rec.root_search(-32000, 32000), 10);
    EXPECT_EQ(child_call_count, 2);
    EXPECT_EQ(rec.killer1_from[1], moves[0].first);
    EXPECT_EQ(rec.killer1_to[1], moves[0].second);
    EXPECT_EQ(rec.root_score_bound, ScoreBound::Exact) << "the first move's score was settled";
    EXPECT_EQ(rec.learn->learn_key[static_cast<int32_t>(rec.hash_key) & (LEARN_ENTRIES - 1)], learned_before)
        << "an aborted pass is not learned";
}

// The second move fails high on its zero window, and the search stops while it is searched again:
// the move is the best, worth at least what it failed high with, not the first move's score.
TEST(RootSearch, StoppedWhileAFailHighIsSearchedAgainReturnsItAsALowerBound) {
    control_init();
    set_position(ROOK_AND_KING, 0);
    const std::vector<Move> moves = rook_moves(3);
    put_root_list(moves);
    rec.iteration_depth = 5;
    use_scripted_child();
    script_child({10, 50, 99});
    child_hook = [](int call) {
        if (call == 2) rec.search_aborted = SearchAborted::Stop;
    };

    EXPECT_EQ(rec.root_search(-32000, 32000), 50);
    EXPECT_EQ(child_call_count, 3);
    EXPECT_EQ(child_calls[2].alpha, 10) << "searched again from the alpha before it";
    EXPECT_EQ(rec.root_score_bound, ScoreBound::Lower);
    EXPECT_EQ(rec.killer1_from[1], moves[1].first);
    EXPECT_EQ(rec.killer1_to[1], moves[1].second);
}

// The root search announces each move it starts on, with the board still at the root, numbered
// in the list's order; a re-search announces the move again.
TEST(RootSearch, AnnouncesEveryRootMoveItStartsOn) {
    control_init();
    set_position(ROOK_AND_KING, 0);
    const std::vector<Move> moves = rook_moves(3);
    put_root_list(moves);
    rec.iteration_depth = 4;
    use_scripted_child();
    script_child({10, 50, 20, 0});  // the second move fails high and is searched again
    static std::vector<RootMoveReport> seen;
    static uint64_t root_key;
    static bool at_root;
    seen.clear();
    root_key = rec.hash_key;
    at_root = true;
    rec.root_move_hook = [](const RootMoveReport& r) {
        seen.push_back(r);
        at_root = at_root && rec.hash_key == root_key && rec.board[r.from] != EMPTY;
    };

    rec.root_search(-32000, 32000);
    rec.root_move_hook = nullptr;

    ASSERT_EQ(seen.size(), 4u);
    const int numbers[] = {1, 2, 2, 3};
    const Move announced[] = {moves[0], moves[1], moves[1], moves[2]};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].iteration, 4);
        EXPECT_EQ(seen[i].number, numbers[i]) << i;
        EXPECT_EQ(Move(seen[i].from, seen[i].to), announced[i]) << i;
    }
    EXPECT_TRUE(at_root);
}

// ---- Ordering by subtree size ------------------------------------------------------------

TEST(RootSearch, OrdersByLastSubtreeSizeWithTheBestMoveFirst) {
    control_init();
    set_position(ROOK_AND_KING, 0);
    const std::vector<Move> moves = rook_moves(4);
    put_root_list(moves);
    rec.iteration_depth = 3;
    use_scripted_child();
    // Move 3 fails high on its zero window and is searched again; only the re-search's nodes
    // count as its subtree.
    script_child({10, 5, 30, 25, 5}, 0, {10, 40, 300, 2, 20});

    EXPECT_EQ(rec.root_search(-32000, 32000), 25);
    EXPECT_EQ(root_list(), (std::vector<Move>{moves[2], moves[1], moves[3], moves[0]}));
    EXPECT_EQ(rec.move_score[ROOT_FIRST_SLOT], 1000);
    EXPECT_EQ(rec.move_score[ROOT_FIRST_SLOT + 1], 40);
    EXPECT_EQ(rec.move_score[ROOT_FIRST_SLOT + 2], 20);
    EXPECT_EQ(rec.move_score[ROOT_FIRST_SLOT + 3], 10);
}

// A long analysis can spend more nodes on one root move than an int holds: the move still orders
// first after the best, not wrapped below the small ones.
TEST(RootSearch, ASubtreeBeyondAnIntStillOrdersFirstAfterTheBest) {
    control_init();
    set_position(ROOK_AND_KING, 0);
    const std::vector<Move> moves = rook_moves(3);
    put_root_list(moves);
    rec.iteration_depth = 3;
    use_scripted_child();
    script_child({10, 5, 5}, 0, {10, 20, 30});
    child_hook = [](int call) {
        if (call == 1) rec.node_count += int64_t{1} << 32;
    };

    EXPECT_EQ(rec.root_search(-32000, 32000), 10);
    EXPECT_EQ(root_list(), (std::vector<Move>{moves[0], moves[1], moves[2]}));
    EXPECT_GT(rec.move_score[ROOT_FIRST_SLOT + 1], 1 << 20);
    EXPECT_EQ(rec.move_score[ROOT_FIRST_SLOT + 2], 30);
}

// ---- Late-move reductions ------------------------------------------------------------------

struct ReductionCase {
    const char* name;
    const char* placement;
    Move sixth;
    bool reduced;
};

const ReductionCase REDUCTION_CASES[] = {
    {"quiet_sixth_move_is_reduced", ROOK_AND_KING, {21, 22}, true},
    {"capture_is_not_reduced", "7k/8/8/8/8/8/8/Rn2K3", {21, 22}, false},
    {"check_is_not_reduced", "1k6/8/8/8/8/8/8/R3K3", {21, 22}, false},
    {"advanced_pawn_is_not_reduced", "7k/8/1P6/8/8/8/8/R3K3", {72, 82}, false},
};

class RootReductions : public ::testing::TestWithParam<ReductionCase> {};

TEST_P(RootReductions, ReducesOnlyLateQuietMoves) {
    const ReductionCase& c = GetParam();
    control_init();
    set_position(c.placement, 0);
    std::vector<Move> moves = rook_moves(5);
    moves.push_back(c.sixth);
    put_root_list(moves);
    rec.iteration_depth = 4;  // remaining depth 3: lmr_reduction[3][6] = 1, [3][5] = 0
    use_scripted_child();
    // First move sets alpha 0; moves 2-5 fail low; the sixth beats alpha (and is re-searched).
    script_child({0, -5, -5, -5, -5, 5, 3, 2});

    rec.root_search(-32000, 32000);

    ASSERT_GE(child_call_count, 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(child_calls[i].depth, 4) << "move " << i + 1;
    const ChildCall& sixth = child_calls[5];
    EXPECT_EQ(sixth.alpha, 0);
    EXPECT_EQ(sixth.beta, 1);
    if (c.reduced) {
        EXPECT_EQ(sixth.depth, 3);
        EXPECT_EQ(child_calls[6].depth, 4) << "a reduced move that beats alpha is searched again";
        EXPECT_EQ(child_calls[6].beta, 1);
    } else {
        EXPECT_EQ(sixth.depth, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RootReductions, ::testing::ValuesIn(REDUCTION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The position the child sees ------------------------------------------------------------

TEST(RootSearch, ChildSeesKeysBoardAndMaterialOfPromotionsCapturesAndCastles) {
    control_init();
    set_position("r6k/1P6/8/8/8/8/8/4K2R", 0);
    rec.set_castle_rights(1);
    const int material = 777;
    // b7b8 promotes, b7xa8 promotes with a capture, the castle recomputes the keys.
    put_root_list({mv("b7", "b8"), mv("b7", "a8"), {CASTLE_WHITE_KING_SIDE, CASTLE_WHITE_KING_SIDE}},
                  material);
    rec.iteration_depth = 3;
    const Snapshot before = snapshot();
    use_scripted_child();
    static int seen_queen, seen_castle_king, seen_castle_rook;
    seen_queen = seen_castle_king = seen_castle_rook = 0;
    child_hook = [](int call) {
        if (call == 0 && rec.board[rec.square_from_coordinates('b', '8')] == ENGINE_QUEEN) ++seen_queen;
        if (call == 2) {
            seen_castle_king = rec.board[27];
            seen_castle_rook = rec.board[26];
        }
    };
    script_child({0, -1, -1});

    rec.root_search(-32000, 32000);

    ASSERT_EQ(child_call_count, 3);
    const int gain = rec.piece_value[ENGINE_QUEEN] - rec.piece_value[ENGINE_PAWN];
    EXPECT_EQ(child_calls[0].material, material + gain);
    EXPECT_EQ(child_calls[1].material, material + gain + rec.piece_value[OPPONENT_ROOK]);
    EXPECT_EQ(child_calls[2].material, material);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(child_calls[i].keys_match) << "call " << i;
    EXPECT_EQ(seen_queen, 1);
    EXPECT_EQ(seen_castle_king, ENGINE_KING);
    EXPECT_EQ(seen_castle_rook, ENGINE_ROOK);
    expect_unchanged(before);
}

// ---- Learned positions -------------------------------------------------------------------

struct LearnCase {
    const char* name;
    int depth;
    int score;
    bool recorded;
};

const LearnCase LEARN_CASES[] = {
    {"recorded_from_depth_4", 4, 123, true},
    {"not_at_depth_3", 3, 123, false},
    {"edge_of_range_recorded", 4, -9000, true},
    {"beyond_9000_not_recorded", 4, 9001, false},
};

class RootLearning : public ::testing::TestWithParam<LearnCase> {};

TEST_P(RootLearning, RecordsTheRootResult) {
    const LearnCase& c = GetParam();
    control_init();
    set_position(ROOK_AND_KING, 0);
    const std::vector<Move> moves = rook_moves(3);
    put_root_list(moves);
    rec.iteration_depth = c.depth;
    use_scripted_child();
    script_child({c.score}, -20000);  // the first move is the best

    ASSERT_EQ(rec.root_search(-32000, 32000), c.score);

    const int key = static_cast<int32_t>(static_cast<uint32_t>(rec.hash_key));
    const int i = key & (LEARN_ENTRIES - 1);
    if (c.recorded) {
        EXPECT_EQ(rec.learn->learn_key[i], key);
        EXPECT_EQ(rec.learn->learn_score[i], c.score);
        EXPECT_EQ(rec.learn->learn_depth[i], c.depth - 1);
        EXPECT_EQ(rec.learn->learn_from[i], moves[0].first);
        EXPECT_EQ(rec.learn->learn_to[i], moves[0].second);
    } else {
        EXPECT_EQ(rec.learn->learn_key[i], 0);
        EXPECT_EQ(rec.learn->learn_score[i], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RootLearning, ::testing::ValuesIn(LEARN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Sorting ---------------------------------------------------------------------------------

TEST(SortRootMoves, OrdersByDescendingScoreMovingEveryColumn) {
    // Scores 5, 9, 9, 2 on moves a, b, c, d: the procedure gives b, c, a, d.
    const int scores[] = {5, 9, 9, 2};
    for (int i = 0; i < 4; ++i) {
        rec.move_from[ROOT_FIRST_SLOT + i] = 40 + i;
        rec.move_to[ROOT_FIRST_SLOT + i] = 50 + i;
        rec.move_score[ROOT_FIRST_SLOT + i] = scores[i];
        rec.root_move_material[ROOT_FIRST_SLOT + i] = 60 + i;
    }
    rec.sort_root_moves(ROOT_FIRST_SLOT, ROOT_FIRST_SLOT + 3);
    const int order[] = {1, 2, 0, 3};
    for (int i = 0; i < 4; ++i) {
        const int s = ROOT_FIRST_SLOT + i;
        EXPECT_EQ(rec.move_from[s], 40 + order[i]);
        EXPECT_EQ(rec.move_to[s], 50 + order[i]);
        EXPECT_EQ(rec.move_score[s], scores[order[i]]);
        EXPECT_EQ(rec.root_move_material[s], 60 + order[i]);
    }
}

TEST(SortRootMoves, SortsALongListWithDuplicates) {
    const int n = 100;
    for (int i = 0; i < n; ++i) {
        rec.move_score[ROOT_FIRST_SLOT + i] = (i * 37) % 23 - 11;
        rec.move_from[ROOT_FIRST_SLOT + i] =
            rec.move_score[ROOT_FIRST_SLOT + i] + 1000;  // travels with its score
    }
    rec.sort_root_moves(ROOT_FIRST_SLOT, ROOT_FIRST_SLOT + n - 1);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(rec.move_from[ROOT_FIRST_SLOT + i], rec.move_score[ROOT_FIRST_SLOT + i] + 1000);
        if (i > 0) {
            EXPECT_GE(rec.move_score[ROOT_FIRST_SLOT + i - 1], rec.move_score[ROOT_FIRST_SLOT + i]);
        }
    }
}

TEST(BringBestToFront, SwapsTheKillerMoveIntoSlot128WithScore1000) {
    for (int i = 0; i < 3; ++i) {
        rec.move_from[ROOT_FIRST_SLOT + i] = 40 + i;
        rec.move_to[ROOT_FIRST_SLOT + i] = 50 + i;
        rec.move_score[ROOT_FIRST_SLOT + i] = 300 - i;
        rec.root_move_material[ROOT_FIRST_SLOT + i] = 60 + i;
    }
    rec.killer1_from[1] = 42;
    rec.killer1_to[1] = 52;
    rec.bring_best_to_front(ROOT_FIRST_SLOT + 2);
    EXPECT_EQ(rec.move_from[ROOT_FIRST_SLOT], 42);
    EXPECT_EQ(rec.move_to[ROOT_FIRST_SLOT], 52);
    EXPECT_EQ(rec.root_move_material[ROOT_FIRST_SLOT], 62);
    EXPECT_EQ(rec.move_score[ROOT_FIRST_SLOT], 1000);
    EXPECT_EQ(rec.move_from[ROOT_FIRST_SLOT + 2], 40);
    EXPECT_EQ(rec.root_move_material[ROOT_FIRST_SLOT + 2], 60);
    EXPECT_EQ(rec.move_score[ROOT_FIRST_SLOT + 2], 300) << "takes slot 128's old score";
    EXPECT_EQ(rec.move_from[ROOT_FIRST_SLOT + 1], 41);
}

// ---- Root list construction -----------------------------------------------------------------

struct ListCase {
    const char* name;
    const char* placement;
    int colour;
    int castle_rights;
    int legal_moves;           // castles included
    std::vector<int> castles;  // castle codes expected in the list
};

const ListCase LIST_CASES[] = {
    {"start_position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0, 3, 20, {}},
    // The king may not step next to the other king: c4, d4, e4 are out.
    {"kings_facing", "8/8/8/3k4/8/3K4/8/8", 0, 0, 5, {}},
    // Pinned rook and king moves into the rook's file are removed (e2 rook pinned on the e-file).
    {"pin_and_attacked_squares", "4r2k/8/8/8/8/8/4R3/4K3", 0, 0, 10, {}},
    // In check from a knight: only king moves out of check (and none next to the attacked ones).
    {"in_check", "7k/8/8/8/8/3n4/8/4K3", 0, 0, 4, {}},
    {"castles_both", "4k3/8/8/8/8/8/8/R3K2R", 0, 3, 26, {129, 130}},
    {"castle_king_side_only", "4k3/8/8/8/8/8/8/R3K2R", 0, 1, 25, {129}},
    {"castle_queen_side_only", "4k3/8/8/8/8/8/8/R3K2R", 0, 2, 25, {130}},
    {"no_rights_no_castles", "4k3/8/8/8/8/8/8/R3K2R", 0, 0, 24, {}},
    // f1 is attacked: the king side castle is not allowed; the f-file king moves are gone too.
    {"castle_through_attack", "4kr2/8/8/8/8/8/8/R3K2R", 0, 3, 23, {130}},
    {"black_engine_castles", "r3k2r/8/8/8/8/8/8/4K3", 1, 3, 26, {131, 132}},
    // Kiwipete: 48 legal moves with both castles, less a2a4, since the engine never
    // double-steps next to an enemy pawn (b4).
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", 0, 3, 47, {129, 130}},
    // 44 legal moves counting four promotions of d7xc8; the search promotes only to a queen.
    {"promotions", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R", 0, 1, 41, {129}},
    {"stalemate", "k7/2Q5/1K6/8/8/8/8/8", 1, 0, 0, {}},
    {"checkmate", "k7/1Q6/1K6/8/8/8/8/8", 1, 0, 0, {}},
};

class RootList : public ::testing::TestWithParam<ListCase> {};

TEST_P(RootList, HoldsExactlyTheLegalMoves) {
    const ListCase& c = GetParam();
    control_init();
    set_position(c.placement, c.colour);
    rec.set_castle_rights(c.castle_rights);
    rec.ply = 1;
    rec.iteration_depth = 11;
    const int material = rec.set_search_piece_values();
    const uint64_t k = rec.hash_key, q = rec.pawn_key;
    const Snapshot before = snapshot();

    rec.build_root_move_list(q, k, material);

    EXPECT_EQ(rec.iteration_depth, 1);
    EXPECT_EQ(rec.engine_list_end - ROOT_FIRST_SLOT + 1, c.legal_moves);
    std::vector<int> castles;
    for (int s = ROOT_FIRST_SLOT; s <= rec.engine_list_end; ++s) {
        EXPECT_EQ(rec.root_move_material[s], material);
        EXPECT_NE(rec.move_score[s], ILLEGAL_ROOT_MOVE);
        if (s > ROOT_FIRST_SLOT) {
            EXPECT_GE(rec.move_score[s - 1], rec.move_score[s]) << "sorted";
        }
        if (rec.move_from[s] > BORDER) {
            castles.push_back(rec.move_from[s]);
            EXPECT_EQ(rec.move_to[s], rec.move_from[s]);
            EXPECT_EQ(rec.move_score[s], material);
        }
    }
    std::sort(castles.begin(), castles.end());
    EXPECT_EQ(castles, c.castles);
    expect_unchanged(before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RootList, ::testing::ValuesIn(LIST_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- First pass ------------------------------------------------------------------------------

TEST(RootFirstPass, PrefersTheFreeQueenAndPutsItFirst) {
    control_init();
    set_position("4k3/8/8/3q4/8/8/8/3RK3", 0);  // Rd1 takes the undefended queen on d5
    rec.ply = 1;
    rec.iteration_depth = 11;
    const int material = rec.set_search_piece_values();
    rec.build_root_move_list(rec.pawn_key, rec.hash_key, material);
    rec.iteration_depth = 2;
    rec.pv_end = 3;
    const Snapshot before = snapshot();

    const int best = rec.root_first_pass();

    EXPECT_EQ(rec.move_from[ROOT_FIRST_SLOT], sq("d1"));
    EXPECT_EQ(rec.move_to[ROOT_FIRST_SLOT], sq("d5"));
    EXPECT_EQ(rec.killer1_to[1], sq("d5"));
    EXPECT_EQ(rec.pv_to[1][1], sq("d5"));
    EXPECT_EQ(rec.move_score[ROOT_FIRST_SLOT], best + 1000);
    EXPECT_GT(best, rec.piece_value[OPPONENT_QUEEN] / 2);
    for (int s = ROOT_FIRST_SLOT + 1; s <= rec.engine_list_end; ++s) EXPECT_LT(rec.move_score[s], best);
    expect_unchanged(before);
}

}  // namespace

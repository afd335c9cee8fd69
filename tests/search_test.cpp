// Node searches from small positions at a fixed depth: exact mate scores, draws, material won and
// kept, and the position handed back exactly as it was received.
#include "search/search.h"

#include <gtest/gtest.h>

#include "position/board.h"
#include "position/keys.h"
#include "position/tt.h"
#include "search/search_thread.h"
#include "support/floor_record.h"
#include "support/position_fixture.h"
#include "support/search_setup.h"

namespace {

// Every test here is of the search's floor: a search thread's record alone, on small shared tables.
SearchThread& rec = floor_record<SearchThread>();

enum class ToMove { Engine, Opponent };

// Searches the position on the board from ply 1 with the open window, the root already prepared.
int run_root(ToMove who) {
    const int material = board_material(rec);
    return who == ToMove::Engine ? rec.search_engine_node(-32000, 32000, material)
                                 : rec.search_opponent_node(32000, -32000, material);
}

// The same after preparing the root: depth is the iteration_depth, so the root has depth - 1 plies
// to go; stalemate detection as the driver would set it unless given.
int search_root(ToMove who, int depth, int stalemate = -1) {
    search_root_reset(rec, depth, stalemate);
    return run_root(who);
}

struct MateCase {
    const char* name;
    const char* placement;
    int colour;  // the colour the engine plays
    ToMove who;
    int depth;
    int expected;
    const char* from;  // first move of the principal variation
    const char* to;
};

// Back-rank mate in one (Ra8 / Ra1), each for the engine and for the opponent and in both
// orientations, mated at ply 3. The two-rook mate in two (Rb7, then Ra8 whatever the reply), mated
// at ply 5, is set so that the key move is among the first few quiet moves the mating side
// generates, as move-count pruning at the root would skip it otherwise; the mated side keeps a
// pawn move, because near the horizon a king's step into attack is pruned by the exchange test
// before it is searched and a bare king's mate then shows only as a failed bound.
const MateCase MATES[] = {
    {"engine mates in one", "6k1/5ppp/8/8/8/8/5PPP/R5K1", 0, ToMove::Engine, 3, 10000 - 7 * 3, "a1", "a8"},
    {"engine mates in one as black", "r5k1/5ppp/8/8/8/8/5PPP/6K1", 1, ToMove::Engine, 3, 10000 - 7 * 3, "a8",
     "a1"},
    {"engine mates in one, deeper search", "6k1/5ppp/8/8/8/8/5PPP/R5K1", 0, ToMove::Engine, 5, 10000 - 7 * 3,
     "a1", "a8"},
    {"opponent mates in one", "r5k1/5ppp/8/8/8/8/5PPP/6K1", 0, ToMove::Opponent, 3, 7 * 3 - 20000, "a8",
     "a1"},
    {"opponent mates in one as white", "6k1/5ppp/8/8/8/8/5PPP/R5K1", 1, ToMove::Opponent, 3, 7 * 3 - 20000,
     "a1", "a8"},
    {"engine mates in two", "7k/8/7p/8/8/8/1R6/R5K1", 0, ToMove::Engine, 6, 10000 - 7 * 5, nullptr, nullptr},
    {"engine mates in two as black", "r5k1/1r6/8/8/8/7P/8/7K", 1, ToMove::Engine, 6, 10000 - 7 * 5, nullptr,
     nullptr},
    {"engine mates in two, deeper search", "7k/8/7p/8/8/8/1R6/R5K1", 0, ToMove::Engine, 7, 10000 - 7 * 5,
     nullptr, nullptr},
    {"opponent mates in two", "7K/8/8/7P/8/8/1r6/r5k1", 0, ToMove::Opponent, 6, 7 * 5 - 20000, nullptr,
     nullptr},
    {"opponent mates in two as white", "R5K1/1R6/8/8/7p/8/8/7k", 1, ToMove::Opponent, 6, 7 * 5 - 20000,
     nullptr, nullptr},
};

class MateSearch : public ::testing::TestWithParam<MateCase> {};

TEST_P(MateSearch, ExactMateScore) {
    const MateCase& c = GetParam();
    set_position(rec, c.placement, c.colour);
    search_root_reset(rec, c.depth);
    const SearchSnapshot before = take_snapshot(rec);
    EXPECT_EQ(run_root(c.who), c.expected) << c.name;
    // The line stops at the mate: no move of the mated side (each one illegal) follows it.
    const int king_taken_at = c.expected > 0 ? (10000 - c.expected) / 7 : (c.expected + 20000) / 7;
    int length = 0;
    while (length < 63 && rec.pv_from[1][length + 1] != 0) ++length;
    EXPECT_EQ(length, king_taken_at - 2) << c.name;
    if (c.from != nullptr) {
        EXPECT_EQ(rec.pv_from[1][1], square_of(rec, c.from)) << c.name;
        EXPECT_EQ(rec.pv_to[1][1], square_of(rec, c.to)) << c.name;
    }
    EXPECT_EQ(snapshot_difference(before, take_snapshot(rec)), "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MateSearch, ::testing::ValuesIn(MATES));

// White king a1 against queen b3: white has no legal move and is not in check.
constexpr const char* STALEMATE = "7k/8/8/8/8/1q6/8/K7";

// Deep enough that no move is pruned before its search (each is refuted by the king capture), and
// near the horizon, where the king's moves into attack are pruned by the exchange test before they
// are searched. Without detection the node scores as mated either way: a pruned move that is
// illegal counts as the king capture that refutes it, never as the node's window bound (which
// would be a score no position has).
TEST(Stalemate, EngineStalematedScoresZeroOnlyWhileDetectionIsOn) {
    for (int depth : {11, 3}) {
        set_position(rec, STALEMATE, 0);
        EXPECT_EQ(search_root(ToMove::Engine, depth, 1), 0) << depth;
        // Without detection every move is refuted by a king capture at ply 2.
        set_position(rec, STALEMATE, 0);
        EXPECT_EQ(search_root(ToMove::Engine, depth, 0), 7 * 2 - 20000) << depth;
    }
}

TEST(Stalemate, OpponentStalematedScoresZeroOnlyWhileDetectionIsOn) {
    for (int depth : {11, 3}) {
        set_position(rec, STALEMATE, 1);
        EXPECT_EQ(search_root(ToMove::Opponent, depth, 1), 0) << depth;
        set_position(rec, STALEMATE, 1);
        EXPECT_EQ(search_root(ToMove::Opponent, depth, 0), 10000 - 7 * 2) << depth;
    }
}

TEST(Stalemate, MatedIsNotStalemate) {
    // Checkmated engine king (back rank): detection on changes nothing.
    set_position(rec, "6k1/8/8/8/8/8/5PPP/r5K1", 0);
    EXPECT_EQ(search_root(ToMove::Engine, 3, 1), 7 * 2 - 20000);
}

// Engine a queen up, engine to move, searched as a node at ply 7 (ply 1..6 are the line before).
int search_at_ply_seven(uint64_t history[7]) {
    set_position(rec, "6k1/5ppp/8/8/8/8/5PPP/3Q2K1", 0);
    search_root_reset(rec, 9);
    for (int n = 1; n <= 6; ++n) rec.key_history[n] = history[n] == 1 ? rec.hash_key : history[n];
    rec.ply = 6;
    return rec.search_engine_node(-32000, 32000, board_material(rec));
}

TEST(Repetition, SameSideFourOrSixPliesBackIsADraw) {
    uint64_t none[7] = {0, 11, 12, 13, 14, 15, 16};
    EXPECT_GT(search_at_ply_seven(none), 500);
    // Three and five plies back the other side was to move: never compared.
    uint64_t other_side[7] = {0, 11, 1, 13, 1, 15, 16};
    EXPECT_GT(search_at_ply_seven(other_side), 500);
    uint64_t four_back[7] = {0, 11, 12, 1, 14, 15, 16};
    EXPECT_EQ(search_at_ply_seven(four_back), 0);
    uint64_t six_back[7] = {0, 1, 12, 13, 14, 15, 16};
    EXPECT_EQ(search_at_ply_seven(six_back), 0);
}

TEST(Repetition, ForgetsTableEntriesOfThisAndThePreviousPosition) {
    set_position(rec, "6k1/5ppp/8/8/8/8/5PPP/3Q2K1", 0);
    search_root_reset(rec, 9);
    const uint64_t here = rec.hash_key;
    const uint64_t previous = 0x123456789abcdef1ULL;
    rec.ply = 7;
    rec.tt_store_engine(0, 0, -100, 100, 50);
    rec.hash_key = previous;
    rec.tt_store_opponent(0, 0, 100, -100, 50);
    rec.hash_key = here;
    for (int n = 1; n <= 6; ++n) rec.key_history[n] = 1000 + n;
    rec.key_history[3] = here;
    rec.key_history[6] = previous;
    rec.ply = 6;
    ASSERT_EQ(rec.search_engine_node(-32000, 32000, board_material(rec)), 0);

    int score = 0, from = -1, to = -1;
    rec.ply = 7;
    EXPECT_EQ(rec.tt_probe_engine(score, from, to), 0);
    EXPECT_EQ(from, -1);  // no slot left at all
    rec.hash_key = previous;
    EXPECT_EQ(rec.tt_probe_opponent(score, from, to), 0);
    EXPECT_EQ(from, -1);
    rec.hash_key = here;
}

struct MaterialCase {
    const char* name;
    const char* placement;
    int colour;
    ToMove who;
    const char* from;
    const char* to;
    bool played;  // whether (from, to) must be the move found
};

// Knight takes a loose rook; a queen does not take a pawn that a pawn defends.
const MaterialCase MATERIAL[] = {
    {"engine takes a hanging rook", "4k3/8/8/3r4/8/4N3/8/4K3", 0, ToMove::Engine, "e3", "d5", true},
    {"opponent takes a hanging rook", "4k3/8/8/3r4/8/4N3/8/4K3", 1, ToMove::Opponent, "e3", "d5", true},
    {"engine keeps its queen", "4k3/8/2p5/3p4/8/8/3Q4/4K3", 0, ToMove::Engine, "d2", "d5", false},
    {"opponent keeps its queen", "4k3/8/2p5/3p4/8/8/3Q4/4K3", 1, ToMove::Opponent, "d2", "d5", false},
};

class MaterialSearch : public ::testing::TestWithParam<MaterialCase> {};

TEST_P(MaterialSearch, WinsAndKeepsMaterial) {
    const MaterialCase& c = GetParam();
    set_position(rec, c.placement, c.colour);
    const int material = board_material(rec);
    const int sign = c.who == ToMove::Engine ? 1 : -1;  // scores are the engine's
    const int score = search_root(c.who, 4);
    const bool found = rec.pv_from[1][1] == square_of(rec, c.from) && rec.pv_to[1][1] == square_of(rec, c.to);
    EXPECT_EQ(found, c.played) << c.name;
    if (c.played) {
        // The rook (600) is won: the balance swings past the knight's side.
        EXPECT_GT(sign * score, sign * material + 400) << c.name;
    } else {
        // The queen is kept: the score stays near the starting balance.
        EXPECT_GT(sign * score, sign * material - 300) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MaterialSearch, ::testing::ValuesIn(MATERIAL));

struct StateCase {
    const char* placement;
    int colour;
    int castle;
    ToMove who;
    int depth;
};

const StateCase STATES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0, 3, ToMove::Engine, 5},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 1, 3, ToMove::Opponent, 5},
    {"r3k2r/pP1n1ppp/1b3n2/3qp3/2B5/2N2N2/P2P1PPP/R2QK2R", 0, 3, ToMove::Engine, 5},
    {"r3k2r/pP1n1ppp/1b3n2/3qp3/2B5/2N2N2/P2P1PPP/R2QK2R", 1, 3, ToMove::Opponent, 5},
    {"r3k2r/pP1n1ppp/1b3n2/3qp3/2B5/2N2N2/P2P1PPP/R2QK2R", 1, 3, ToMove::Engine, 4},
    {"4k3/8/8/8/8/8/3q4/4K3", 0, 0, ToMove::Engine, 5},    // engine in check
    {"8/1P4k1/8/8/8/8/6p1/1K6", 0, 0, ToMove::Engine, 7},  // both sides about to promote
    {"8/1P4k1/8/8/8/8/6p1/1K6", 1, 0, ToMove::Opponent, 7},
    {"r1b1k2r/ppppqppp/2n2n2/4p3/1bB1P3/2NP1N2/PPP2PPP/R1BQK2R", 0, 1, ToMove::Engine, 6},
};

class StateRestored : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateRestored, PositionListsKeysPlyAndDepthAsBefore) {
    const StateCase& c = GetParam();
    set_position(rec, c.placement, c.colour);
    rec.set_castle_rights(c.castle);
    search_root_reset(rec, c.depth);
    const SearchSnapshot before = take_snapshot(rec);
    const int material = board_material(rec);
    if (c.who == ToMove::Engine)
        rec.search_engine_node(-32000, 32000, material);
    else
        rec.search_opponent_node(32000, -32000, material);
    EXPECT_GT(rec.node_count, 1);
    EXPECT_EQ(snapshot_difference(before, take_snapshot(rec)), "");
    EXPECT_EQ(rec.castle_rights(), c.castle);
    // And the keys still describe the board.
    const uint64_t hash = rec.hash_key, pawns = rec.pawn_key;
    rec.compute_keys();
    EXPECT_EQ(hash, rec.hash_key);
    EXPECT_EQ(pawns, rec.pawn_key);
}

INSTANTIATE_TEST_SUITE_P(Cases, StateRestored, ::testing::ValuesIn(STATES));

TEST(Determinism, SameSearchFromClearedTablesVisitsSameNodes) {
    const char* positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "r1b1k2r/ppppqppp/2n2n2/4p3/1bB1P3/2NP1N2/PPP2PPP/R1BQK2R",
    };
    for (const char* placement : positions) {
        int nodes[2], scores[2], moves[2];
        for (int run = 0; run < 2; ++run) {
            set_position(rec, placement, 0);
            rec.set_castle_rights(3);
            scores[run] = search_root(ToMove::Engine, 6);
            nodes[run] = rec.node_count;
            moves[run] = rec.pv_from[1][1] * 1000 + rec.pv_to[1][1];
        }
        EXPECT_EQ(nodes[0], nodes[1]) << placement;
        EXPECT_EQ(scores[0], scores[1]) << placement;
        EXPECT_EQ(moves[0], moves[1]) << placement;
        EXPECT_GT(nodes[0], 1000) << placement;
    }
}

TEST(Abort, LoopsStopAndNothingIsStored) {
    set_position(rec, "r1b1k2r/ppppqppp/2n2n2/4p3/1bB1P3/2NP1N2/PPP2PPP/R1BQK2R", 0);
    search_root(ToMove::Engine, 5);
    const int full_nodes = rec.node_count;

    set_position(rec, "r1b1k2r/ppppqppp/2n2n2/4p3/1bB1P3/2NP1N2/PPP2PPP/R1BQK2R", 0);
    search_root_reset(rec, 5);
    rec.search_aborted = SearchAborted::Stop;
    const SearchSnapshot before = take_snapshot(rec);
    rec.search_engine_node(-32000, 32000, board_material(rec));
    EXPECT_LT(rec.node_count * 4, full_nodes);
    EXPECT_EQ(snapshot_difference(before, take_snapshot(rec)), "");
    bool stored = false;
    for (uint32_t b = 0; b < rec.tt->bucket_count && !stored; ++b)
        for (int i = 0; i < 4; ++i) stored = stored || rec.tt->buckets[b].bound[i] != 0;
    EXPECT_FALSE(stored);
    rec.search_aborted = SearchAborted::Running;
}

TEST(TableMove, MoveThatDoesNotFitTheBoardIsDroppedUnplayed) {
    // A shallow entry for the root position whose move starts on an empty square, as a key
    // collision would leave it; a second one whose move is not one the piece can make.
    for (const char* bogus_from : {"e4", "d1"}) {
        set_position(rec, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0);
        search_root_reset(rec, 6);
        rec.ply = 1;
        rec.iteration_depth = 2;
        rec.tt_store_engine(square_of(rec, bogus_from), square_of(rec, "e6"), -32000, 32000, 0);
        rec.ply = 0;
        rec.iteration_depth = 6;
        const SearchSnapshot before = take_snapshot(rec);
        run_root(ToMove::Engine);
        EXPECT_EQ(snapshot_difference(before, take_snapshot(rec)), "") << bogus_from;
        EXPECT_NE(rec.pv_from[1][1], square_of(rec, bogus_from));
        EXPECT_TRUE(is_engine_piece(rec.board[rec.pv_from[1][1]])) << bogus_from;
    }
}

TEST(NodeEntry, PlyGuardReturnsTheCutBoundUntouched) {
    set_position(rec, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0);
    search_root_reset(rec, 70);
    rec.ply = 61;
    const SearchSnapshot before = take_snapshot(rec);
    EXPECT_EQ(rec.search_engine_node(-5, 7, 0), 7);
    EXPECT_EQ(rec.search_opponent_node(7, -5, 0), -5);
    EXPECT_EQ(rec.quiesce_engine(-5, 7, 0), 7);
    EXPECT_EQ(rec.quiesce_opponent(7, -5, 0), -5);
    EXPECT_EQ(rec.node_count, 0);
    EXPECT_EQ(snapshot_difference(before, take_snapshot(rec)), "");
}

TEST(NodeEntry, IllegalParentMoveIsRefutedBeforeAnythingElse) {
    // The opponent king on e8 stands attacked by the engine rook on e1's file.
    set_position(rec, "4k3/8/8/8/8/8/8/4RK2", 0);
    search_root_reset(rec, 10);
    rec.ply = 2;
    rec.in_check[2] = 1;
    EXPECT_EQ(rec.search_engine_node(-32000, 32000, 600), 10000 - 7 * 3);
    EXPECT_EQ(rec.node_count, 0);
    EXPECT_EQ(rec.ply, 2);
    // Not in check at the parent: the test is not made, and the node finds the capture later.
    rec.in_check[2] = 0;
    EXPECT_EQ(rec.search_engine_node(-32000, 32000, 600), 10000 - 7 * 3);
    EXPECT_GT(rec.node_count, 0);

    // The mirror: the engine king on e1 attacked by an opponent rook.
    set_position(rec, "4rk2/8/8/8/8/8/8/4K3", 0);
    search_root_reset(rec, 10);
    rec.ply = 2;
    rec.in_check[2] = 1;
    EXPECT_EQ(rec.search_opponent_node(32000, -32000, -600), 7 * 3 - 20000);
    EXPECT_EQ(rec.node_count, 0);
}

}  // namespace

// The uncached static evaluation: piece placement, mobility, king-zone attacks, outposts, trapped
// pieces and file terms for both sides, then king shelter and attack, king placement, bishop pair,
// blocked centre pawns and the pawn structure. Everything is summed in twentieths of a point and
// divided once at the end.
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "eval/eval.h"
#include "eval/tables.h"
#include "movegen/movestack.h"
#include "position/board.h"

namespace {

// Weight a piece adds to its side's attack on the enemy king zone.
constexpr double KNIGHT_ATTACK_WEIGHT = 4.0;
constexpr double BISHOP_ATTACK_WEIGHT = 1.8;
constexpr double ROOK_ATTACK_WEIGHT = 2.2;
constexpr double QUEEN_ATTACK_WEIGHT = 2.0;
// Twentieths per unit of scaled attack weight.
constexpr double KING_ATTACK_UNIT = 6.25;

constexpr int KNIGHT_OUTPOST_FACTOR = 80;
constexpr int OTHER_OUTPOST_FACTOR = 40;
constexpr int TRAPPED_BISHOP = 1200;
constexpr int TRAPPED_ROOK = 1000;
constexpr int DOUBLED_ROOK = 240;
constexpr int KING_FILE_BONUS = 400;  // open or half-open file of the enemy king
constexpr int BLOCKED_CENTRE_PAWN = 640;

constexpr FileWeights ROOK_FILE{600, 300, 40, 160, 400, 800};
constexpr FileWeights QUEEN_FILE{150, 75, 20, 80, 200, 400};

// Shelter of a pawn found d ranks in front of the king (d >= 1), on the king's own file; half
// of it on a neighbouring file. A file without a pawn counts as d = 7 (-1440 and -720).
constexpr int shelter_value(int d) { return ((7 - d) * (7 - d) - 36) * 40; }

// Side-derived constants of the evaluation.
template <Side S>
constexpr int sign = S == Side::Engine ? +1 : -1;  // engine terms add, opponent terms subtract
template <Side S>
constexpr int forward = S == Side::Engine ? +10 : -10;  // direction S's pawns advance
template <Side S>
constexpr int own_bit = S == Side::Engine ? ENGINE_BIT : OPPONENT_BIT;
template <Side S>
constexpr int code_of(int engine_code, int opponent_code) {
    return S == Side::Engine ? engine_code : opponent_code;
}

}  // namespace

template <Side S>
int& Evaluator::attackers_of() {
    if constexpr (S == Side::Engine)
        return engine_attackers;
    else
        return opponent_attackers;
}

template <Side S>
double& Evaluator::attack_weight_of() {
    if constexpr (S == Side::Engine)
        return engine_attack_weight;
    else
        return opponent_attack_weight;
}

template <Side S>
int& Evaluator::piece_count_of() {
    if constexpr (S == Side::Engine)
        return engine_piece_count;
    else
        return opponent_piece_count;
}

template <Side S>
int& Evaluator::queen_count_of() {
    if constexpr (S == Side::Engine)
        return engine_queen_count;
    else
        return opponent_queen_count;
}

template <Side S>
int& Evaluator::bishops_of() {
    if constexpr (S == Side::Engine)
        return engine_bishops;
    else
        return opponent_bishops;
}

template <Side S>
int Evaluator::king_sq_of() {
    if constexpr (S == Side::Engine)
        return engine_king_sq;
    else
        return opponent_king_sq;
}

template <Side S>
int* Evaluator::pieces_of() {
    if constexpr (S == Side::Engine)
        return engine_pieces;
    else
        return opponent_pieces;
}

template <Side S>
int* Evaluator::pieces_end_of() {
    if constexpr (S == Side::Engine)
        return engine_pieces_end;
    else
        return opponent_pieces_end;
}

// Adds a term of S's piece to both scores (subtracts it for the opponent).
template <Side S>
inline void Evaluator::add(int mg_term, int eg_term) {
    eval_mg += sign<S> * mg_term;
    eval_eg += sign<S> * eg_term;
}

namespace {

constexpr uint8_t SAFE_TARGET = 1;

constexpr StepList<1, -1, 9, -9, 10, -10, 11, -11> KING_STEPS{};
constexpr StepList<8, -8, 12, -12, 19, -19, 21, -21> KNIGHT_STEPS{};
constexpr StepList<10, 1, -1, -10> ROOK_STEPS{};
constexpr StepList<11, -9, -11, 9> BISHOP_STEPS{};

// Adds NEAR_KING to the weight of every square one king step from k.
template <int... Steps>
inline void add_king_zone(uint8_t* weight, int k, StepList<Steps...>) {
    ((weight[k + Steps] += NEAR_KING), ...);
}
}  // namespace

// Starts S's target weights: every square safe, the enemy king's neighbours marked.
template <Side S>
void Evaluator::prepare_target_weights() {
    uint8_t* weight = target_weight[side_index<S>];
    std::memset(weight, SAFE_TARGET, SQUARE_SPAN);
    const int enemy_king = king_sq_of<other(S)>();
    assert(enemy_king >= FIRST_SQUARE && enemy_king <= LAST_SQUARE);
    add_king_zone(weight, enemy_king, KING_STEPS);
}

// A pawn of S on p makes the two squares it attacks unsafe for the enemy's targets.
template <Side S>
inline void Evaluator::mark_pawn_attacks(int p) {
    constexpr int F = forward<S>;
    uint8_t* weight = target_weight[side_index<other(S)>];
    weight[p + F - 1] &= ~SAFE_TARGET;
    weight[p + F + 1] &= ~SAFE_TARGET;
}

// Marks the attacks of every pawn of S in S's list (stale entries are filtered by the board).
template <Side S>
void Evaluator::mark_listed_pawn_attacks() {
    constexpr int OwnPawn = code_of<S>(ENGINE_PAWN, OPPONENT_PAWN);
    const int* end = pieces_end_of<S>();
    for (const int* p = pieces_of<S>(); p < end; ++p)
        if (board[*p] == OwnPawn) mark_pawn_attacks<S>(*p);
}

// One target t (empty or enemy-occupied) of a piece of S.
template <Side S>
inline void Evaluator::note_target(std::ptrdiff_t t, Targets& targets) {
    targets.sum += target_weight[side_index<S>][t];
}

// Targets of a slider of S on s along one step: empty squares up to the first occupied one,
// which counts if it holds an enemy piece. Squares are pointer-wide here so that the constant
// steps fold into the addressing of the board and weight reads.
template <Side S, int Step>
inline void Evaluator::ray_targets(std::ptrdiff_t s, Targets& targets) {
    constexpr int EnemyBit = own_bit<other(S)>;
    std::ptrdiff_t t = s + Step;
    for (; board[t] == EMPTY; t += Step) note_target<S>(t, targets);
    if (board[t] & EnemyBit) note_target<S>(t, targets);
}

template <Side S, int... Steps>
inline void Evaluator::slide_targets(std::ptrdiff_t s, StepList<Steps...>, Targets& targets) {
    (ray_targets<S, Steps>(s, targets), ...);
}

// A knight's square t is a target when it is empty or enemy-occupied: neither an own piece nor
// the border.
template <Side S>
inline void Evaluator::leap_target(std::ptrdiff_t t, Targets& targets) {
    if ((board[t] & (own_bit<S> | BORDER)) == 0) note_target<S>(t, targets);
}

template <Side S, int... Steps>
inline void Evaluator::knight_targets(std::ptrdiff_t s, StepList<Steps...>, Targets& targets) {
    (leap_target<S>(s + Steps, targets), ...);
}

// King-zone count and weight, then the mobility bonus for the safe-target count.
template <Side S, int N>
inline void Evaluator::score_targets(const Targets& targets, double weight, const int (&mobility_mg)[N],
                                     const int (&mobility_eg)[N]) {
    const int safe = targets.safe();
    assert(safe < N);
    if (targets.near_king()) {
        ++attackers_of<S>();
        attack_weight_of<S>() += weight;
    }
    add<S>(mobility_mg[safe], mobility_eg[safe]);
}

// Outpost: the piece of S on s earns v x factor when no enemy pawn can attack s now or after one
// or two advances.
template <Side S>
inline void Evaluator::outpost(int s, int factor) {
    constexpr int EnemyPawn = code_of<S>(OPPONENT_PAWN, ENGINE_PAWN);
    constexpr int F = forward<S>;
    const int v = outpost_table[side_index<S>][s];
    if (v == 0) return;
    for (int guard = s + F; guard != s + 4 * F; guard += F)
        if (board[guard - 1] == EnemyPawn || board[guard + 1] == EnemyPawn) return;
    add<S>(v * factor, v * factor);
}

// Doubled rook, file state and seventh rank of a rook or queen of S on s.
template <Side S>
inline void Evaluator::file_terms(int s, const FileWeights& w, int enemy_king) {
    constexpr int OwnRook = code_of<S>(ENGINE_ROOK, OPPONENT_ROOK);
    constexpr int OwnPawn = code_of<S>(ENGINE_PAWN, OPPONENT_PAWN);
    constexpr int EnemyPawn = code_of<S>(OPPONENT_PAWN, ENGINE_PAWN);
    constexpr int F = forward<S>;

    // Doubled rook: the walk runs towards the engine's rank 8 for both sides, that is ahead for
    // the engine and behind itself for the opponent; only a rook counts as the partner.
    constexpr int Up = [] {
        if constexpr (S == Side::Engine)
            return F;
        else
            return -F;
    }();
    int t = s + Up;
    while (t < 99 && board[t] == EMPTY) t += Up;
    if (t < 99 && board[t] == OwnRook) add<S>(DOUBLED_ROOK, DOUBLED_ROOK);

    // File state ahead of the piece, up to S's seventh rank: the first pawn decides.
    int state = 0;  // 0 open, 1 half-open, 2 closed
    for (int f = s + F; below_own_eighth<S>(f); f += F) {
        if (board[f] == OwnPawn) {
            state = 2;
            break;
        }
        if (board[f] == EnemyPawn) {
            state = 1;
            break;
        }
    }
    if (state == 0) add<S>(w.open_mg, w.open_eg);
    if (state == 1) add<S>(w.half_mg, w.half_eg);
    if (state != 2 && enemy_king % 10 == s % 10) add<S>(KING_FILE_BONUS, KING_FILE_BONUS);
    if (own_view<S>(s) / 10 == 8) add<S>(w.seventh_mg, w.seventh_eg);
}

// All terms of the piece of S on s (a knight, bishop, rook or queen; anything else adds nothing).
template <Side S>
inline void Evaluator::score_piece(int s) {
    constexpr int Knight = code_of<S>(ENGINE_KNIGHT, OPPONENT_KNIGHT);
    constexpr int Bishop = code_of<S>(ENGINE_BISHOP, OPPONENT_BISHOP);
    constexpr int Rook = code_of<S>(ENGINE_ROOK, OPPONENT_ROOK);
    constexpr int Queen = code_of<S>(ENGINE_QUEEN, OPPONENT_QUEEN);
    constexpr int EnemyPawn = code_of<S>(OPPONENT_PAWN, ENGINE_PAWN);
    constexpr int Me = side_index<S>;
    const int code = board[s];
    // Pawns, kings, empty squares and enemy pieces (stale entries) add nothing; the four scored
    // codes are consecutive.
    static_assert(Knight == Rook + 1 && Bishop == Rook + 2 && Queen == Rook + 3);
    if (code < Rook || code > Queen) {
        // The engine pass marks its pawns on the way: only the opponent pass comes after it.
        if constexpr (S == Side::Engine)
            if (code == ENGINE_PAWN) mark_pawn_attacks<S>(s);
        return;
    }
    const int enemy_king = king_sq_of<other(S)>();
    const int tropism = king_tropism[s * PAIR_SPAN + enemy_king];
    Targets targets;

    if (code == Knight) {
        ++piece_count_of<S>();
        add<S>(20 * knight_square_table[Me][s] + tropism, 20 * knight_square_table[Me][s] + tropism);
        knight_targets<S>(s, KNIGHT_STEPS, targets);
        score_targets<S>(targets, KNIGHT_ATTACK_WEIGHT, knight_mobility_mg, knight_mobility_eg);
        outpost<S>(s, KNIGHT_OUTPOST_FACTOR);
    } else if (code == Bishop) {
        ++piece_count_of<S>();
        ++bishops_of<S>();
        add<S>(20 * bishop_square_table[Me][s] + tropism, 20 * bishop_square_table[Me][s] + tropism);
        slide_targets<S>(s, BISHOP_STEPS, targets);
        score_targets<S>(targets, BISHOP_ATTACK_WEIGHT, bishop_mobility_mg, bishop_mobility_eg);
        // Trapped on a7 (h7) by a pawn on b6 (g6).
        const int view = own_view<S>(s);
        if ((view == 81 && board[own_view<S>(72)] == EnemyPawn) ||
            (view == 88 && board[own_view<S>(77)] == EnemyPawn))
            add<S>(-TRAPPED_BISHOP, -TRAPPED_BISHOP);
        outpost<S>(s, OTHER_OUTPOST_FACTOR);
    } else if (code == Rook) {
        ++piece_count_of<S>();
        add<S>(20 * rook_square_table[Me][s] + tropism, 20 * rook_square_table[Me][s] + tropism);
        slide_targets<S>(s, ROOK_STEPS, targets);
        score_targets<S>(targets, ROOK_ATTACK_WEIGHT, rook_mobility_mg, rook_mobility_eg);
        // Trapped in the corner by its own uncastled king.
        const int view = own_view<S>(s);
        const int king = own_view<S>(king_sq_of<S>());
        if (((view == 21 || view == 22 || view == 31) && (king == 22 || king == 23)) ||
            ((view == 27 || view == 28 || view == 38) && (king == 26 || king == 27)))
            add<S>(-TRAPPED_ROOK, -TRAPPED_ROOK);
        file_terms<S>(s, ROOK_FILE, enemy_king);
        outpost<S>(s, OTHER_OUTPOST_FACTOR);
    } else if (code == Queen) {
        ++queen_count_of<S>();
        add<S>(20 * queen_square_table[Me][s] + 2 * tropism, 20 * queen_square_table[Me][s] + 2 * tropism);
        slide_targets<S>(s, ROOK_STEPS, targets);
        slide_targets<S>(s, BISHOP_STEPS, targets);
        score_targets<S>(targets, QUEEN_ATTACK_WEIGHT, queen_mobility_mg, queen_mobility_eg);
        file_terms<S>(s, QUEEN_FILE, enemy_king);
        outpost<S>(s, OTHER_OUTPOST_FACTOR);
    }
}

// One pass over S's piece list, each square once (lists may repeat a square).
template <Side S>
void Evaluator::piece_pass() {
    const int* end = pieces_end_of<S>();
    for (const int* p = pieces_of<S>(); p < end; ++p) {
        const int s = *p;
        if (is_expanded(s)) continue;
        mark_expanded(s);
        score_piece<S>(s);
    }
    end_expansion_pass();
}

// Shelter of S's king on k from S's pawns ahead of it on the file at offset `side` (0 own file,
// -1 or +1 a neighbouring file), in twentieths; full weight on the own file, half beside it.
template <Side S>
inline int Evaluator::file_shelter(int k, int side) {
    constexpr int OwnPawn = code_of<S>(ENGINE_PAWN, OPPONENT_PAWN);
    constexpr int F = forward<S>;
    int d = 7;  // no pawn found
    int ranks_ahead = 1;
    for (int p = k + side + F; below_own_eighth<S>(p); p += F, ++ranks_ahead)
        if (board[p] == OwnPawn) {
            d = ranks_ahead;
            break;
        }
    return side == 0 ? shelter_value(d) : shelter_value(d) / 2;
}

// King terms of S: shelter and the enemy attack on its zone in the middlegame (only while the
// enemy keeps a queen and another piece), square-table value in both scores.
template <Side S>
void Evaluator::king_terms() {
    constexpr Side Them = other(S);
    constexpr int Me = side_index<S>;
    const int k = king_sq_of<S>();

    if (queen_count_of<Them>() > 0 && piece_count_of<Them>() > 0) {
        int shelter = file_shelter<S>(k, 0);
        // The a-side (own view) file first, then the h-side, each only if it exists.
        if (board[k - sign<S>] != BORDER) shelter += file_shelter<S>(k, -sign<S>);
        if (board[k + sign<S>] != BORDER) shelter += file_shelter<S>(k, +sign<S>);
        const int t = eval_mg + sign<S> * (20 * king_mg_square_table[Me][k] + shelter);
        // The attack is rounded once: scale x weight, then x 6.25 fused with the subtraction.
        const double attack = king_attack_scale[attackers_of<Them>()] * attack_weight_of<Them>();
        eval_mg = static_cast<int>(std::fma(-sign<S> * attack, KING_ATTACK_UNIT, static_cast<double>(t)));
    }
    eval_eg += sign<S> * 20 * king_eg_square_table[Me][k];
}

// A pawn of S on its d2 or e2 (own view) with a piece of S other than a pawn in front of it.
template <Side S>
inline int Evaluator::blocked_centre_pawns() {
    constexpr int OwnPawn = code_of<S>(ENGINE_PAWN, OPPONENT_PAWN);
    int n = 0;
    for (int view : {34, 35}) {
        const int front = board[own_view<S>(view + 10)];
        n += board[own_view<S>(view)] == OwnPawn && (front & own_bit<S>)&&front != OwnPawn;
    }
    return n;
}

void Evaluator::evaluate_position(uint64_t pawn_key, int& mg_result, int& eg_result) {
    // Counts, king-capture flags and working state start at zero.
    engine_piece_count = engine_queen_count = opponent_piece_count = opponent_queen_count = 0;
    engine_captures_king = opponent_captures_king = 0;
    engine_attackers = opponent_attackers = 0;
    engine_attack_weight = opponent_attack_weight = 0.0;
    engine_bishops = opponent_bishops = 0;
    eval_mg = eval_eg = 0;

    // 2, 3. Piece terms, engine's pieces first.
    // Target weights first; the engine pass needs the opponent's pawn attacks, and marks the
    // engine's pawn attacks itself for the opponent pass.
    prepare_target_weights<Side::Engine>();
    prepare_target_weights<Side::Opponent>();
    mark_listed_pawn_attacks<Side::Opponent>();
    piece_pass<Side::Engine>();
    piece_pass<Side::Opponent>();

    // King shelter, attack and placement; the engine's king first (its truncation comes first).
    king_terms<Side::Engine>();
    king_terms<Side::Opponent>();

    // Bishop pair, worth more with fewer own queens.
    if (engine_bishops == 2)
        add<Side::Engine>((7 - engine_queen_count) * 100, (7 - engine_queen_count) * 100);
    if (opponent_bishops == 2)
        add<Side::Opponent>((7 - opponent_queen_count) * 100, (7 - opponent_queen_count) * 100);

    // Centre pawns blocked on their second rank by their own piece.
    eval_mg -=
        BLOCKED_CENTRE_PAWN * (blocked_centre_pawns<Side::Engine>() - blocked_centre_pawns<Side::Opponent>());

    // Pawn structure, then the one division into score points.
    const int p = evaluate_pawns(pawn_key);
    mg_result = (eval_mg + p) / 20;
    eg_result = (eval_eg + p) / 20;
}

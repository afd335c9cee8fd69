// Pawn structure: placement, phalanxes, defended, doubled, isolated, backward, passed and
// candidate pawns, cached by pawn key.
#include <cassert>

#include "eval/eval.h"
#include "eval/tables.h"
#include "position/board.h"
#include "position/types.h"

namespace {

// Lowest and highest square of ranks 2 to 7, where every pawn stands.
constexpr int PAWN_ZONE_LOW = 31;
constexpr int PAWN_ZONE_HIGH = 88;
constexpr bool in_pawn_zone(int sq) { return sq >= PAWN_ZONE_LOW && sq <= PAWN_ZONE_HIGH; }

constexpr int DOUBLED_PENALTY = 200;
constexpr int ISOLATED_PENALTY = 200;  // per pawn; doubled on a file without enemy pawns
constexpr int BACKWARD_PENALTY = 160;  // per pawn, halved; doubled without enemy pawns
constexpr int CANDIDATE_BONUS[8] = {0, 0, 200, 200, 400, 800, 1400, 2200};  // by own rank

template <Side S>
constexpr int own_pawn = S == Side::Engine ? ENGINE_PAWN : OPPONENT_PAWN;
template <Side S>
constexpr int forward = S == Side::Engine ? +10 : -10;  // the direction pawns of S advance

// Rank of a square counted from S's own back rank.
template <Side S>
constexpr int own_rank(int sq) {
    return own_view<S>(sq) / 10 - 1;
}
}  // namespace

// 1 if a pawn of code `pawn` stands on from, from + step, ... while the square is in 31..88.
inline bool Evaluator::pawn_on_walk(int pawn, int from, int step) {
    for (int sq = from; in_pawn_zone(sq); sq += step)
        if (board[sq] == pawn) return true;
    return false;
}

// Number of pawns of code `pawn` on from, from + step, ... while keep(square) holds.
template <typename Keep>
inline int Evaluator::count_on_walk(int pawn, int from, int step, Keep keep) {
    int n = 0;
    for (int sq = from; keep(sq); sq += step) n += board[sq] == pawn;
    return n;
}

template <Side S>
int Evaluator::pawn_isolated(int sq) {
    constexpr int Own = own_pawn<S>;
    const int file_base = sq % 10 + 20;  // square of this file on rank 1
    return !pawn_on_walk(Own, file_base - 1 + 10, 10) && !pawn_on_walk(Own, file_base + 1 + 10, 10);
}

template <Side S>
int Evaluator::pawn_candidate(int sq) {
    constexpr Side Them = other(S);
    constexpr int Own = own_pawn<S>;
    constexpr int Enemy = own_pawn<Them>;
    constexpr int F = forward<S>;
    // The engine's walks ahead stop at rank 7 and its walks back reach rank 1; the opponent's
    // are bounded the other way round (ahead to rank 1, back to rank 7). No pawn ever stands on
    // rank 1 or 8, so the difference never shows.
    auto ahead = [](int s) {
        if constexpr (S == Side::Engine)
            return s < 89;
        else
            return s > 20;
    };
    auto behind = [](int s) {
        if constexpr (S == Side::Engine)
            return s > 20;
        else
            return s < 89;
    };

    // Any pawn straight ahead blocks it.
    for (int s = sq + F; ahead(s); s += F)
        if (board[s] == ENGINE_PAWN || board[s] == OPPONENT_PAWN) return 0;
    // Enemy pawns that can stop it on the files beside it, against own pawns beside or behind.
    const int sentries =
        count_on_walk(Enemy, sq + F - 1, F, ahead) + count_on_walk(Enemy, sq + F + 1, F, ahead);
    const int supporters = count_on_walk(Own, sq - 1, -F, behind) + count_on_walk(Own, sq + 1, -F, behind);
    if (sentries > supporters) return 0;
    // The pawns attacking its square now, against the pawns defending it.
    const int attackers = (board[sq + F - 1] == Enemy) + (board[sq + F + 1] == Enemy);
    const int defenders = (board[sq - F - 1] == Own) + (board[sq - F + 1] == Own);
    return attackers > defenders ? 0 : 1;
}

// Score of one pawn of S on sq in twentieths, from S's point of view; updates S's file tally.
template <Side S>
int Evaluator::score_pawn(int sq, FileTally& tally) {
    constexpr Side Them = other(S);
    constexpr int Own = own_pawn<S>;
    constexpr int Enemy = own_pawn<Them>;
    constexpr int F = forward<S>;
    const int rank = own_rank<S>(sq);
    const int view = own_view<S>(sq);
    int c = 0;

    // Phalanx and pawn-defended pawns, from the third rank on.
    if (rank >= 3) {
        c += pawn_phalanx_bonus[rank] * ((board[sq + 1] == Own) + (board[sq - 1] == Own));
        c += pawn_defended_bonus[rank] * ((board[sq - F - 1] == Own) + (board[sq - F + 1] == Own));
    }
    ++tally.pawns;
    // Isolated; otherwise backward when no own pawn on a neighbouring file is level or behind.
    if (pawn_isolated<S>(sq)) {
        ++tally.isolated;
    } else if (!pawn_on_walk(Own, sq - 1, -F) && !pawn_on_walk(Own, sq + 1, -F)) {
        ++tally.backward;
    }
    // Placement, with extra weight on the four centre squares and the two squares before them.
    c += pawn_square_table[side_index<S>][sq];
    if (view == 44 || view == 45 || view == 64 || view == 65) c += 200;
    if (view == 54 || view == 55) c += 400;
    // Passed: no enemy pawn ahead on its own or a neighbouring file.
    if (!pawn_on_walk(Enemy, sq + F, F) && !pawn_on_walk(Enemy, sq + F - 1, F) &&
        !pawn_on_walk(Enemy, sq + F + 1, F))
        return c + rank * rank * 64;
    if (pawn_candidate<S>(sq)) c += CANDIDATE_BONUS[rank];
    return c;
}

namespace {

// File penalties of S's pawns (positive = bad for S); enemy_absent when the file has no enemy pawn.
inline int file_penalty(const FileTally& tally, bool enemy_absent) {
    int p = 0;
    if (tally.pawns >= 2 && tally.pawns <= 4) p += DOUBLED_PENALTY;
    const int factor = enemy_absent ? 2 : 1;
    p += tally.isolated * ISOLATED_PENALTY * factor;
    p += tally.backward * BACKWARD_PENALTY * factor / 2;
    return p;
}

}  // namespace

int Evaluator::engine_pawn_isolated(int sq) { return pawn_isolated<Side::Engine>(sq); }
int Evaluator::opponent_pawn_isolated(int sq) { return pawn_isolated<Side::Opponent>(sq); }
int Evaluator::engine_pawn_candidate(int sq) { return pawn_candidate<Side::Engine>(sq); }
int Evaluator::opponent_pawn_candidate(int sq) { return pawn_candidate<Side::Opponent>(sq); }

// Scans the files a to h, each from rank 2 to rank 7; reads and writes pawn_cache unless the key
// is 0. Returns twentieths, engine's view.
int Evaluator::evaluate_pawns(uint64_t key) {
    const uint32_t check = static_cast<uint32_t>(key >> 48);
    uint32_t* entry = &pawn_cache[key & (PAWN_CACHE_ENTRIES - 1)];
    if (key != 0 && (*entry >> 16) == check) return static_cast<int16_t>(*entry & 0xFFFF);

    int c = 0;
    for (int file = 21; file <= 28; ++file) {
        FileTally engine_tally, opponent_tally;
        for (int sq = file + 10; sq <= PAWN_ZONE_HIGH; sq += 10) {
            if (board[sq] == ENGINE_PAWN)
                c += score_pawn<Side::Engine>(sq, engine_tally);
            else if (board[sq] == OPPONENT_PAWN)
                c -= score_pawn<Side::Opponent>(sq, opponent_tally);
        }
        c -= file_penalty(engine_tally, opponent_tally.pawns == 0);
        c += file_penalty(opponent_tally, engine_tally.pawns == 0);
    }

    if (key != 0) *entry = (check << 16) | (static_cast<uint32_t>(c) & 0xFFFF);
    return c;
}

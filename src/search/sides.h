// Side-derived helpers shared by the mirrored searches of this subsystem. Scores are always the
// engine's: the engine maximises and the opponent minimises, so "better for S" flips with S.
#pragma once

#include "movegen/movegen.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/tt.h"
#include "position/types.h"

namespace search_side {

// +1 when higher scores are better for S (the engine), -1 when lower are (the opponent).
template <Side S>
constexpr int Up = S == Side::Engine ? 1 : -1;

// a strictly better than b for S.
template <Side S>
constexpr bool better(int a, int b) {
    return S == Side::Engine ? a > b : a < b;
}
// a at least as good as b for S.
template <Side S>
constexpr bool at_least(int a, int b) {
    return S == Side::Engine ? a >= b : a <= b;
}
// The better of a and b for S.
template <Side S>
constexpr int best_of(int a, int b) {
    return better<S>(b, a) ? b : a;
}

// Score of a node at ply p whose side S can capture the other king: the previous move was
// illegal, or the other side is mated. The engine's win is nearer zero than its loss.
template <Side S>
constexpr int king_capture_score(int p) {
    return S == Side::Engine ? MATE_BASE - MATE_PLY_STEP * p : MATE_PLY_STEP * p - MATED_BASE;
}

// score says S is mated (or bounds S's result no better than that).
template <Side S>
constexpr bool mated(int score) {
    return S == Side::Engine ? score <= -MATE_BOUND : score >= MATE_BOUND;
}

// A search window in engine terms: lower < upper.
struct Window {
    int lower;
    int upper;
};
// The window of a node of S from the bound S raises (own) and the bound where S cuts off (cut).
template <Side S>
constexpr Window window_from(int own, int cut) {
    return S == Side::Engine ? Window{own, cut} : Window{cut, own};
}
// Zero window asking whether S's score reaches t (engine v >= t, opponent v <= t).
template <Side S>
constexpr Window reaches(int t) {
    return S == Side::Engine ? Window{t - 1, t} : Window{t, t + 1};
}
// Zero window asking whether S's score strictly beats t (engine v > t, opponent v < t).
template <Side S>
constexpr Window beats(int t) {
    return S == Side::Engine ? Window{t, t + 1} : Window{t - 1, t};
}

}  // namespace search_side

// Side-selected forms of the record's routines, for the mirrored searches.
template <Side S>
inline int SearchThread::own_king_attacked() {
    return S == Side::Engine ? engine_king_attacked() : opponent_king_attacked();
}
template <Side S>
inline int SearchThread::their_king_attacked() {
    return S == Side::Engine ? opponent_king_attacked() : engine_king_attacked();
}
template <Side S>
inline int SearchThread::own_king_sq() {
    return S == Side::Engine ? engine_king_sq : opponent_king_sq;
}
template <Side S>
inline int& SearchThread::captures_king() {
    return S == Side::Engine ? engine_captures_king : opponent_captures_king;
}
template <Side S>
inline int SearchThread::list_end() {
    return S == Side::Engine ? engine_list_end : opponent_list_end;
}

template <Side S>
inline int SearchThread::tt_probe(int& score, int& from, int& to) {
    return S == Side::Engine ? tt_probe_engine(score, from, to) : tt_probe_opponent(score, from, to);
}
// Stores S's result for the window (lower, upper) in engine terms.
template <Side S>
inline void SearchThread::tt_store(int from, int to, search_side::Window w, int score) {
    if constexpr (S == Side::Engine)
        tt_store_engine(from, to, w.lower, w.upper, score);
    else
        tt_store_opponent(from, to, w.upper, w.lower, score);
}

// Exchange on sq with S capturing first, bounded to the window w (engine terms).
template <Side S>
inline int SearchThread::exchange_first(search_side::Window w, int m, int sq) {
    if constexpr (S == Side::Engine)
        return exchange_engine_first(w.lower, w.upper, m, sq);
    else
        return exchange_opponent_first(w.upper, w.lower, m, sq);
}

template <Side S>
inline int SearchThread::quiesce(search_side::Window w, int material) {
    if constexpr (S == Side::Engine)
        return quiesce_engine(w.lower, w.upper, material);
    else
        return quiesce_opponent(w.upper, w.lower, material);
}
template <Side S>
inline int SearchThread::search(search_side::Window w, int material) {
    if constexpr (S == Side::Engine)
        return search_engine_node(w.lower, w.upper, material);
    else
        return search_opponent_node(w.upper, w.lower, material);
}

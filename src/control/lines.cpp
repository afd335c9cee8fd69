// Several lines of analysis: after the iteration's search of the whole root list, the next best
// move is searched among the moves not yet in a line, and so on until enough lines are found.
#include <algorithm>
#include <cstring>

#include "control/control.h"
#include "movegen/movestack.h"
#include "search/search_thread.h"

namespace {

constexpr int LINE_ASPIRATION = 16;  // half width of each line's root window, as the first line's
constexpr int PV_COLUMNS = MAX_PLY - 1;

}  // namespace

int Searcher::search_other_lines(bool first_pass, int searched, int last) {
    const int moves = last - ROOT_FIRST_SLOT + 1;
    const int wanted = std::min(root_limits.lines, moves);

    // The first line: the search of the whole list.
    root_lines.assign(1, RootLine{});
    root_lines[0].score = searched;
    root_lines[0].bound = root_score_bound;
    std::memcpy(root_lines[0].from, pv_from[1], sizeof root_lines[0].from);
    std::memcpy(root_lines[0].to, pv_to[1], sizeof root_lines[0].to);
    if (wanted <= 1 || pv_from[1][1] == 0) return searched;

    // The one-ply pass scored every move and sorted the list (the best one raised above the rest):
    // its lines are the moves in that order, one move each.
    if (first_pass) {
        for (int s = ROOT_FIRST_SLOT + 1; s < ROOT_FIRST_SLOT + wanted; ++s) {
            RootLine line;
            line.score = move_score[s];
            line.from[1] = move_from[s];
            line.to[1] = move_to[s];
            root_lines.push_back(line);
        }
        line_scores.clear();
        for (const RootLine& line : root_lines) line_scores.push_back(line.score);
        return searched;
    }

    // The whole list as the first line left it; each further search sees it without the lines'
    // moves, compacted to the front.
    const int slots = moves;
    std::vector<int> from(slots), to(slots), score(slots), material(slots);
    for (int i = 0; i < slots; ++i) {
        from[i] = move_from[ROOT_FIRST_SLOT + i];
        to[i] = move_to[ROOT_FIRST_SLOT + i];
        score[i] = move_score[ROOT_FIRST_SLOT + i];
        material[i] = root_move_material[ROOT_FIRST_SLOT + i];
    }
    const auto in_a_line = [&](int f, int t) {
        for (const RootLine& line : root_lines)
            if (line.from[1] == f && line.to[1] == t) return true;
        return false;
    };
    const bool kept_learning = root_limits.learn;
    root_limits.learn = false;  // only the whole list's search is the root's result
    for (int k = 1; k < wanted && search_aborted == SearchAborted::Running; ++k) {
        int end = ROOT_FIRST_SLOT - 1;
        for (int i = 0; i < slots; ++i) {
            if (in_a_line(from[i], to[i])) continue;
            ++end;
            move_from[end] = from[i];
            move_to[end] = to[i];
            move_score[end] = score[i];
            root_move_material[end] = material[i];
        }
        engine_list_end = end;
        for (int c = 0; c < MAX_PLY; ++c) pv_from[1][c] = pv_to[1][c] = 0;
        killer1_from[1] = killer1_to[1] = 0;
        const int centre =
            k < static_cast<int>(line_scores.size()) ? line_scores[k] : root_lines.back().score;
        const int v = root_search(centre - LINE_ASPIRATION, centre + LINE_ASPIRATION);
        if (search_aborted != SearchAborted::Running || pv_from[1][1] == 0) break;
        RootLine line;
        line.score = v;
        line.bound = root_score_bound;
        std::memcpy(line.from, pv_from[1], sizeof line.from);
        std::memcpy(line.to, pv_to[1], sizeof line.to);
        root_lines.push_back(line);
    }
    root_limits.learn = kept_learning;

    // Best first (a later line can come out above an earlier one when the search is unstable); the
    // list then starts with the lines' moves in that order, the best one marked as the best.
    std::stable_sort(root_lines.begin(), root_lines.end(),
                     [](const RootLine& a, const RootLine& b) { return a.score > b.score; });
    int s = ROOT_FIRST_SLOT;
    for (const RootLine& line : root_lines) {
        for (int i = 0; i < slots; ++i) {
            if (from[i] != line.from[1] || to[i] != line.to[1]) continue;
            move_from[s] = from[i];
            move_to[s] = to[i];
            move_score[s] = s == ROOT_FIRST_SLOT ? BEST_ROOT_MOVE_SCORE : score[i];
            root_move_material[s] = material[i];
            ++s;
        }
    }
    for (int i = 0; i < slots; ++i) {
        if (in_a_line(from[i], to[i])) continue;
        move_from[s] = from[i];
        move_to[s] = to[i];
        move_score[s] = score[i];
        root_move_material[s] = material[i];
        ++s;
    }
    engine_list_end = last;
    std::memcpy(pv_from[1], root_lines[0].from, sizeof root_lines[0].from);
    std::memcpy(pv_to[1], root_lines[0].to, sizeof root_lines[0].to);
    killer1_from[1] = root_lines[0].from[1];
    killer1_to[1] = root_lines[0].to[1];
    root_score_bound = root_lines[0].bound;
    line_scores.clear();
    for (const RootLine& line : root_lines) line_scores.push_back(line.score);
    return root_lines[0].score;
}

void Control::report_lines(int iteration) {
    char text[sizeof pv_text];
    for (size_t k = 0; k < main.root_lines.size(); ++k) {
        const Searcher::RootLine& line = main.root_lines[k];
        char* out = text;
        for (int c = 1; c <= PV_COLUMNS && line.from[c] != 0; ++c) {
            const char* move = main.move_to_text(line.from[c], line.to[c]);
            const size_t n = std::strlen(move);
            if (out + n + 2 > text + sizeof text) break;
            std::memcpy(out, move, n);
            out += n;
            *out++ = ' ';
        }
        *out = '\0';
        iteration_report_hook({.iteration = iteration,
                               .score = main.shown_score(line.score),
                               .seconds = elapsed_seconds,
                               .nodes = searched_nodes(),
                               .pv = text,
                               .line = static_cast<int>(k) + 1,
                               .sel_depth = main.reached_depth(),
                               .bound = main.shown_bound(line.score, line.bound)});
    }
}

// The iteration reports a search made, kept in order for the tests to read: install `record` as the
// record's iteration_report_hook.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "control/control.h"

struct Report {
    int iteration, score, line;
    std::string pv;
    int64_t nodes = 0;
    int sel_depth = 0;
    ScoreBound bound = ScoreBound::Exact;
};
inline std::vector<Report> reports;
inline void record(const IterationReport& r) {
    reports.push_back({r.iteration, r.score, r.line, r.pv, r.nodes, r.sel_depth, r.bound});
}

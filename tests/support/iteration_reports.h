// The iteration reports a search made, kept in order for the tests to read: install `record` as the
// record's iteration_report_hook.
#pragma once

#include <string>
#include <vector>

#include "control/control.h"

struct Report {
    int iteration, score, line;
    std::string pv;
};
inline std::vector<Report> reports;
inline void record(const IterationReport& r) { reports.push_back({r.iteration, r.score, r.line, r.pv}); }

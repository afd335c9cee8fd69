// Two-way conversation with running engine processes, for sessions that need to answer an
// engine's moves (a game between two engines relayed move by move).
#pragma once

#include <string>
#include <vector>

struct EngineProcess {
    int pid = -1;
    int to_engine = -1;    // the engine's standard input
    int from_engine = -1;  // the engine's standard output
    std::string out;       // everything read so far
    size_t scanned = 0;    // out is searched for lines from here on
};

// Starts program in directory dir (standard error discarded). Returns false on failure.
bool start_engine(EngineProcess& engine, const std::string& program, const std::string& dir);
// Sends line and a newline.
void send_line(EngineProcess& engine, const std::string& line);
// Waits up to timeout_seconds for a whole output line (after those already scanned) that starts
// with one of prefixes; returns it without the newline, or "" on time-out or end of output.
std::string wait_for_line(EngineProcess& engine, const std::vector<std::string>& prefixes,
                          double timeout_seconds);
// Closes its input, waits briefly for it to end, kills it if needed; returns the exit status
// (-1 when it had to be killed or ended by a signal).
int stop_engine(EngineProcess& engine);
// A fresh empty directory under /tmp.
std::string make_scratch_dir();

// Runs the real program on scripted standard input in a fresh temporary working directory and
// captures what it prints, with a timeout so that a hang fails the test instead of stalling it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// One input step: wait until standard output shows `wait_for` (searched after the previous wait's
// match; empty = no wait), then send `line` followed by a newline (no newline when raw).
struct SessionStep {
    std::string wait_for;
    std::string line;
    bool raw = false;
};

struct SessionOptions {
    std::string program = ENGINE_SMALL_PATH;
    std::vector<std::string> args;
    double timeout_seconds = 30;
    // Files written into the working directory before the start: (name, contents).
    std::vector<std::pair<std::string, std::string>> files;
    // Variables set in the program's environment: (name, value).
    std::vector<std::pair<std::string, std::string>> environment;
};

struct SessionResult {
    std::string out;
    std::string err;
    int exit_status = -1;  // exit code, or -1 when killed or ended by a signal
    bool timed_out = false;
    // The regular files left in the working directory at the end: name -> contents.
    std::map<std::string, std::string> files;
    // When each step began to be sent, seconds from the start: one entry per step started.
    std::vector<double> step_seconds;
};

// Sends the steps, then closes standard input and waits for the program to end.
SessionResult run_session(const std::vector<SessionStep>& steps, const SessionOptions& options = {});

// Convenience form: every line sent at once, without waits.
SessionResult run_session_lines(const std::vector<std::string>& lines, const SessionOptions& options = {});

// Number of non-overlapping occurrences of `needle` in `text`.
int count_occurrences(const std::string& text, const std::string& needle);

// Shared set-up for the search-control tests: the tables a search reads, and a scripted stand-in
// for the root's child search that records every call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Fills keys, attack, evaluation, ordering and search tables (the history and transposition
// tables are cleared on the first call only), clears killers, PV and the learn table; sets a neutral game
// state (no book, no learn file reads, not pondering, no input read, limits so large that time never stops a
// search, no search limits, no root-move hook).
void control_init();

// One call of the root's child search as the root made it.
struct ChildCall {
    int beta, alpha, material, depth;
    int moved_to;     // moved_to[1]: the to-square of the root move on the board
    bool keys_match;  // hash_key and pawn_key equal the keys computed from the board
};

constexpr int MAX_CHILD_CALLS = 4096;
extern ChildCall child_calls[MAX_CHILD_CALLS];
extern int child_call_count;

// The scores the scripted child returns, in call order; once used up it returns the fallback.
// nodes is added to node_count per call (a subtree size), in call order, once used up 1.
void script_child(const std::vector<int>& scores, int fallback = 0, const std::vector<int>& nodes = {});
// Installs the scripted child as the root's child search (and clears the record).
void use_scripted_child();
// Optional score rule that replaces the script: the score of a call, e.g. by the move on the board
// (moved_to[1]) and the iteration (pv_end - 1, which reductions do not change).
extern int (*child_score)(int call);
// Optional hook run inside every scripted call, after it is recorded (e.g. to set an abort).
extern void (*child_hook)(int call);

// Standard input becomes a pipe the tests write to, before anything looks at the real input (the
// reader would remember its end for good); the write end stays open, so no end of input is seen.
// Returns false when the pipe could not be set up.
bool use_input_pipe();
// Writes text (whole lines with their newlines) to the engine's standard input.
bool type_lines(const std::string& text);

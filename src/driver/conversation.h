// What the protocol conversations (UCI, the second xboard version) do alike: how a conversation is
// held and handed the game, how input is read inside a search, and how words are compared.
#pragma once

#include <functional>

#include "control/control.h"
#include "game/game.h"

// Runs a conversation of type Session (built on the game, with a [[noreturn]] run()) until the
// program ends. Its buffers are large: it lives on the heap, not on the stack. The program ends
// from inside the conversation (exit), so the session is held here past the call, never by a stack
// frame exit does not unwind nor by a destructor exit would run under its feet; the next
// conversation of the type replaces it.
template <typename Session>
[[noreturn]] void run_held_conversation(Game& game) {
    static Session* session = nullptr;
    delete session;
    session = new Session(game);
    session->run();
}

// Hands the game to a conversation: its reader of input inside a search and its printer of
// finished iterations. The learn file's failure to read is told once, and the poll never waits for
// input while pondering: the protocol says when the engine ponders.
void start_conversation(Game& game, std::function<void()> search_input,
                        std::function<void(const IterationReport& report)> report);

// The input hook's first step. A line put back before is still waiting (the search must end before it
// is read): the search is stopped and false returned. Otherwise the waiting line is read into `line`
// (of `size` bytes) and true returned; the end of input ends the program as "quit" does.
bool read_line_in_search(Game& game, char* line, int size);

// A command the search cannot answer: it is put back, to be read again once the search has ended,
// which it now does.
void defer_until_search_ends(Game& game, const char* line);

// Two words alike whatever the case of their letters.
bool same_word_any_case(const char* a, const char* b);

// What every protocol front-end's input hook does alike inside a search: a line put back earlier
// ends the search before anything new is read, the end of input ends the program, and a command
// the search cannot answer waits for it to end.
#pragma once

#include "game/game.h"

// The hook's first step. A line put back before is still waiting (the search must end before it is
// read): the search is stopped and false returned. Otherwise the waiting line is read into `line`
// (of `size` bytes) and true returned; the end of input ends the program as "quit" does.
bool read_line_in_search(Game& game, char* line, int size);

// A command the search cannot answer: it is put back, to be read again once the search has ended,
// which it now does.
void defer_until_search_ends(Game& game, const char* line);

// What every protocol front-end's input hook does alike inside a search (see search_input.h).
#include "driver/search_input.h"

#include "control/control.h"
#include "control/input.h"
#include "game/front_end_search.h"

bool read_line_in_search(Game& game, char* line, int size) {
    if (put_back_line_waiting()) {
        stop_search(game);
        return false;
    }
    // End of input: nothing more will come.
    if (!read_input_line(line, size)) quit_program();
    return true;
}

void defer_until_search_ends(Game& game, const char* line) {
    put_back_input_line(line);
    stop_search(game);
}

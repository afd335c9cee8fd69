// What the protocol conversations do alike (see conversation.h).
#include "driver/conversation.h"

#include <cctype>
#include <utility>

#include "control/input.h"
#include "game/front_end_search.h"

void start_conversation(Game& game, std::function<void()> search_input,
                        std::function<void(const IterationReport& report)> report) {
    game.learn_read_failure_once = true;
    game.ponder_enabled = 1;
    // The hook drops its Searcher argument, so the callable must already hold the game it acts on,
    // and whatever it captures must live as long as the hook stays installed.
    game.search_input_hook = [input = std::move(search_input)](Searcher&) { input(); };
    game.iteration_report_hook = std::move(report);
}

bool read_line_in_search(Game& game, char* line, int size) {
    // On false nothing has been written to `line`, so the caller must not interpret it.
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

bool same_word_any_case(const char* a, const char* b) {
    // tolower is undefined for negative values other than EOF, hence the casts for plain char.
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // At least one word has ended here, so equality means both have: "go" against "GOT" compares
    // the terminator with 'T' and fails.
    return *a == *b;
}

// Process start-up of the playing programs, shared by every program entry.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "driver/driver.h"
#include "position/keys.h"
#include "search/search_thread.h"

int run_engine() {
    // The keys are filled once per process; games restart without refilling them.
    fill_zobrist();
    const auto game = std::make_unique<Game>();
    // An xboard interface speaking the first protocol version sends SIGINT before each move to
    // interrupt thinking on its time; the move itself arrives as input, so the signal is ignored.
    std::signal(SIGINT, SIG_IGN);
    // Every line must reach an interface as soon as it is printed.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return play_games(*game);
}

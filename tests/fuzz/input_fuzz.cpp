// Fuzz target over the engine's input path. One fuzz input is the whole standard input of one run
// of the real driver: it goes through a pipe onto descriptor 0 and is read by the same code as in
// play (pre-game commands, force mode, moves and commands while waiting, lines polled during a
// search and while pondering, and the protocol conversations a first line can start, UCI's among
// them), until "quit", "exit" or the end of input ends the run.
//
// The driver's exit() ends one run, not the fuzzer (run_driver.h). A game end inside the engine
// (result lines, "new") stays the engine's own restart and is not seen here.
//
// Every run starts from the state of a freshly started program in an empty working directory
// (fresh_start.h): what one input sets (a time control, "easy", a learn file) does not reach the
// next, so an input the fuzzer saves reproduces when it is run alone.
#include <cstddef>
#include <cstdint>

#include "fresh_start.h"
#include "run_driver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    prepare_driver_runs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return_to_fresh_start();
    run_driver_on(data, size);
    return 0;
}

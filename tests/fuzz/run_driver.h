// The real driver run on one fuzz input as its standard input, for the targets that fuzz the input
// path. Link with -Wl,--wrap=exit: the driver ends the process with exit(), and the wrap turns an
// exit during a run into a return from run_driver_on (a non-local jump: the driver keeps no
// destructors on its stack, and the next run starts from scratch anyway).
#pragma once

#include <cstddef>
#include <cstdint>

// A pipe takes this much without a reader; longer inputs are cut (libFuzzer runs with a smaller
// -max_len anyway).
constexpr size_t PIPE_CAPACITY = 65536;

// Once per process, before the first run: a scratch working directory (the engine writes its learn
// and compiled book files there), the engine's output to /dev/null (only that it survives is
// checked; standard error stays for the fuzzer's and the sanitizers' reports), the keys, and the
// state of the freshly started program (fresh_start.h).
void prepare_driver_runs();

// Puts data (cut to PIPE_CAPACITY) onto descriptor 0 and runs the driver on it until "quit", "exit"
// or the end of input ends it; aborts unless it ends with status 0. The caller puts the program back
// to its fresh start first (return_to_fresh_start). Searches stop at a shallow iteration, so that a
// run costs milliseconds whatever clock the input sets.
void run_driver_on(const uint8_t* data, size_t size);

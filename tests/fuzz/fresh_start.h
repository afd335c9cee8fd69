// The state of a freshly started program, for the fuzz targets: every input starts from it, so
// that an input the fuzzer saves reproduces when it is run alone.
#pragma once

// Records the engine's process-wide state as it is now. Call once, before the first run.
void remember_fresh_start();

// Puts the recorded state back, resets the input reader and the input poll, and empties the
// working directory (the engine reads and writes its learn and book files there).
void return_to_fresh_start();

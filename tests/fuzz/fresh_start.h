// The state of a freshly started program, for the fuzz targets: every input starts from it, so
// that an input the fuzzer saves reproduces when it is run alone.
#pragma once

struct Game;

// The game record the current run works on.
Game& fuzz_record();

// Takes the tables every run shares and the first run's record. Call once, before the first run.
void remember_fresh_start();

// A new game record for the next run (the state of a freshly started program: only the shared
// tables are kept, which a game start clears), the input reader reset, and the working directory
// emptied (the engine reads and writes its learn and book files there).
void return_to_fresh_start();

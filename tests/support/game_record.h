// The test program's game record, built on first use (support/record.h names it rec). Support
// routines that work on the game call this instead of including record.h, so that a test program of
// a lower floor, linking them, does not build the game at start-up.
#pragma once

struct Game;

Game& test_record();

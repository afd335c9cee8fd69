// Scratch working directories and small file helpers for the book and learn-file tests.
#pragma once

#include <string>

// Creates a fresh temporary directory and makes it the working directory; returns its path.
std::string book_enter_scratch_dir();
// Returns to the directory that was current before book_enter_scratch_dir and removes the scratch
// directory with everything in it.
void book_leave_scratch_dir();

// Whole-file helpers in the working directory; book_read_file returns "" for a missing file.
void book_write_file(const char* name, const std::string& content);
std::string book_read_file(const char* name);
bool book_file_exists(const char* name);

// Does the text of a learn file hold an entry for the position of this placement (the placement
// field of a FEN) with the engine playing `colour`? Sets the position up on the test record.
bool learn_text_holds(const std::string& text, const char* placement, int colour);

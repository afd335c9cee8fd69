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

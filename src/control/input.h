// Standard input: the line buffer sizes of its readers and the one line reader.
#pragma once

constexpr int COMMAND_LINE_SIZE = 640;  // the interpreter's input buffer
constexpr int GAME_LINE_SIZE = 64;      // input buffer of the game loop and of the search's poll
// Longest line a protocol front-end reads whole: a UCI "position" carries every move of the game.
constexpr int PROTOCOL_LINE_SIZE = 16384;

// The one reader of standard input, shared by the driver and the input poll inside the search.
// Reads a whole line into buf without its newline, cut to size - 1 characters (the rest of a long
// line is consumed and dropped); returns false at end of input.
bool read_input_line(char* buf, int size);
// True when read_input_line would return without waiting (a whole line or end of input is there).
bool input_line_ready();
// read_input_line that ends the process with status 0 at end of input, for readers that wait.
void read_input_line_or_exit(char* buf, int size);
// Puts a line back to be read again: the next read_input_line returns it (cut to that reader's
// size) before any new input, and input_line_ready sees it. A front-end that reads a command during
// a search, stops the search for it and carries it out afterwards puts it back. One line at most
// waits; it is not counted again by input_lines_read.
void put_back_input_line(const char* line);
// True while a put-back line waits to be read.
bool put_back_line_waiting();
// Number of lines read_input_line has returned since the start (or the last reset).
long input_lines_read();
// Test seam for the input fuzzer only: drops buffered input, a put-back line, the end-of-input mark
// and the count of lines read.
void reset_input_reader();

// Line and number reading shared by the book and learn files, and the narrow move reader the
// book uses instead of the game's input parser.
#pragma once

#include <cstdint>
#include <cstdio>

// Longest line kept from a book, learn or source file; the rest of a longer line is dropped.
constexpr int FILE_LINE_CHARS = 998;

// Reads one line of `file` into buf (FILE_LINE_CHARS + 1 bytes) without its "\n", cut to
// FILE_LINE_CHARS characters; the rest of a longer line is consumed. had_line_end (if given) tells
// whether the line ended with "\n". Returns false when the file is exhausted before the line.
bool read_file_line(FILE* file, char* buf, bool* had_line_end = nullptr);

// Decimal number at the start of text: leading blanks and one sign allowed, digits up to the first
// other character, 0 when there is no digit. Saturates at +-LENIENT_NUMBER_LIMIT instead of
// overflowing, so callers can tell a number that does not fit their field.
constexpr int64_t LENIENT_NUMBER_LIMIT = 999999999999999999;
int64_t read_lenient_number(const char* text);

// The move word at the start of text (after blanks; a word ends at a blank, a line end or the end),
// written on the real board: coordinates ("e2e4"; a fifth character names a promotion, anything
// after it is ignored) or the castle words "ooo", "o-o-o", "OOO", "O-O-O" (queen side, by prefix),
// "oo", "OO" (king side, by prefix) and the whole words "o-o" and "O-O". Sets from/to to internal squares of
// the current engine_colour, or both to the opponent castle code the game's parser gives (1..4). Returns
// false, with from = to = 0, for anything else (commands included: a file never quits, restarts or sets the
// clock). promotion receives the opponent piece code a fifth character names (queen unless r, b or n).
bool parse_book_move(const char* text, int& from, int& to, int& promotion);

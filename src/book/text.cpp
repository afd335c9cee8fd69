#include "book/text.h"

#include <cctype>
#include <cstring>

#include "book/book.h"
#include "position/board.h"

bool read_file_line(FILE* file, char* buf, bool* had_line_end) {
    int length = 0;
    int c = std::getc(file);
    if (c == EOF) {
        buf[0] = '\0';
        return false;
    }
    bool cut = false;
    while (c != EOF && c != '\n') {
        if (length < FILE_LINE_CHARS)
            buf[length++] = static_cast<char>(c);
        else
            cut = true;
        c = std::getc(file);
    }
    // One carriage return ending the line (a file written on Windows) is not part of it.
    if (!cut && length > 0 && buf[length - 1] == '\r') --length;
    buf[length] = '\0';
    if (had_line_end) *had_line_end = c == '\n';
    return true;
}

int64_t read_lenient_number(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const int digit = *text - '0';
        value = value > (LENIENT_NUMBER_LIMIT - digit) / 10 ? LENIENT_NUMBER_LIMIT : value * 10 + digit;
    }
    return negative ? -value : value;
}

namespace {

bool starts_with(const char* text, const char* word) {
    return std::strncmp(text, word, std::strlen(word)) == 0;
}

bool ends_word(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }

}  // namespace

bool Book::parse_book_move(const Position& position, const char* text, int& from, int& to, int& promotion) {
    from = to = 0;
    promotion = OPPONENT_QUEEN;
    while (*text == ' ' || *text == '\t') ++text;

    // Castles, as the game's parser spells them; the codes are those of the opponent's castles and
    // callers turn them into the engine's by adding 128 where the engine moves.
    if (starts_with(text, "ooo") || starts_with(text, "o-o-o") || starts_with(text, "OOO") ||
        starts_with(text, "O-O-O")) {
        from = to = position.engine_colour == 1 ? 4 : 2;
        return true;
    }
    if (starts_with(text, "oo") || starts_with(text, "OO") ||
        ((starts_with(text, "o-o") || starts_with(text, "O-O")) && ends_word(text[3]))) {
        from = to = position.engine_colour == 1 ? 3 : 1;
        return true;
    }

    // Coordinates: only real squares, so a move read from a file can always be put on the board.
    if (!is_file(text[0]) || !is_rank(text[1]) || !is_file(text[2]) || !is_rank(text[3])) return false;
    from = position.square_from_coordinates(text[0], text[1]);
    to = position.square_from_coordinates(text[2], text[3]);
    switch (ends_word(text[4]) ? '\0' : text[4]) {
        case 'R':
        case 'r':
            promotion = OPPONENT_ROOK;
            break;
        case 'B':
        case 'b':
            promotion = OPPONENT_BISHOP;
            break;
        case 'N':
        case 'n':
            promotion = OPPONENT_KNIGHT;
            break;
        default:
            break;
    }
    return true;
}

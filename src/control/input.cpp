// The single line reader over standard input. Everything that reads input goes through here, so
// lines that arrived together (an interface often writes "time", "otim" and a move at once) stay
// visible to input_line_ready instead of hiding in a stdio buffer the system's test cannot see.
// The system's side (its read and its test for waiting input) is in input_source.h.
#include "control/input.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/input_source.h"

namespace {

constexpr int READER_CAPACITY = 2 * PROTOCOL_LINE_SIZE;
// Longest line head kept; the rest of a longer line is dropped on arrival, so the buffer always
// has room for more input while a line is incomplete. Every reader's buffer fits in it.
constexpr int LINE_HEAD = PROTOCOL_LINE_SIZE;
static_assert(LINE_HEAD >= PROTOCOL_LINE_SIZE && LINE_HEAD > COMMAND_LINE_SIZE &&
              LINE_HEAD < READER_CAPACITY);

char pending[READER_CAPACITY];
int pending_length;
bool dropping_rest;  // the head line overflowed LINE_HEAD: input up to its newline is discarded
bool input_ended;
long lines_read;
char put_back[PROTOCOL_LINE_SIZE];  // the longest line any reader takes whole
bool have_put_back;
InputSource source = {read_standard_input, standard_input_ready};

int newline_index() {
    const void* nl = std::memchr(pending, '\n', pending_length);
    return nl == nullptr ? -1 : static_cast<int>(static_cast<const char*>(nl) - pending);
}

// One read into the free part of the buffer; blocks if nothing is there. Sets input_ended at
// end of input or on a read error.
void read_more() {
    const int n = source.read(pending + pending_length, READER_CAPACITY - pending_length);
    if (n <= 0) {
        input_ended = true;
        return;
    }
    char* fresh = pending + pending_length;
    if (dropping_rest) {
        char* nl = static_cast<char*>(std::memchr(fresh, '\n', n));
        if (nl == nullptr) return;  // still inside the overlong line
        const int kept = static_cast<int>(fresh + n - nl);
        std::memmove(fresh, nl, kept);
        pending_length += kept;
        dropping_rest = false;
    } else {
        pending_length += n;
    }
    if (pending_length >= LINE_HEAD && newline_index() < 0) {
        pending_length = LINE_HEAD;
        dropping_rest = true;
    }
}

// Moves the first `length` buffered characters into buf (cut to size - 1) and drops `consumed`.
// One carriage return ending the line is dropped: lines from Windows files, some interfaces and
// pasted text end in CR LF, and whole-line words such as "go" must still match.
void take_line(char* buf, int size, int length, int consumed) {
    if (length > 0 && pending[length - 1] == '\r') --length;
    const int copied = length < size - 1 ? length : size - 1;
    std::memcpy(buf, pending, copied);
    buf[copied] = '\0';
    pending_length -= consumed;
    std::memmove(pending, pending + consumed, pending_length);
}

}  // namespace

bool read_input_line(char* buf, int size) {
    assert(size >= 1);
    if (have_put_back) {
        have_put_back = false;
        std::snprintf(buf, size, "%s", put_back);
        return true;
    }
    for (;;) {
        const int nl = newline_index();
        if (nl >= 0) {
            take_line(buf, size, nl, nl + 1);
            ++lines_read;
            return true;
        }
        if (input_ended) {
            if (pending_length == 0) {
                buf[0] = '\0';
                return false;
            }
            // A last line without its newline still counts as a line.
            dropping_rest = false;
            take_line(buf, size, pending_length, pending_length);
            ++lines_read;
            return true;
        }
        read_more();
    }
}

bool input_line_ready() {
    if (have_put_back) return true;
    if (newline_index() >= 0 || input_ended) return true;
    // Take what the system has without waiting. Part of a line followed by the end of input
    // needs two reads.
    while (newline_index() < 0 && !input_ended && source.ready()) read_more();
    return newline_index() >= 0 || input_ended;
}

void put_back_input_line(const char* line) {
    assert(!have_put_back);
    std::snprintf(put_back, sizeof put_back, "%s", line);
    have_put_back = true;
}

bool put_back_line_waiting() { return have_put_back; }

void read_input_line_or_exit(char* buf, int size) {
    if (!read_input_line(buf, size)) std::exit(0);
}

long input_lines_read() { return lines_read; }

// Test seam, used only by the input fuzzer: forgets buffered input and the end of input, so that
// one process can run the driver again on a fresh stream put on descriptor 0.
void reset_input_reader() {
    lines_read = 0;
    have_put_back = false;
    pending_length = 0;
    dropping_rest = false;
    input_ended = false;
}

void use_input_source(const InputSource& replacement) {
    source = replacement;
    reset_input_reader();
}

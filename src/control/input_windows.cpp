// Standard input on Windows. Reading is ReadFile on the standard input handle, whatever it is; only
// the test for waiting input differs: an interface's pipe says how many bytes wait
// (PeekNamedPipe), a console in line mode gives up its bytes only once Enter is pressed, so a
// key-down Enter among its waiting input events is a line, and a file or a redirection never makes
// a read wait. A pipe that cannot be peeked into (Wine's, when a Linux program started the engine)
// is read by a thread of its own, which holds what arrived until the reader takes it.
#include <windows.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "control/input_source.h"

namespace {

enum class InputKind { Pipe, Console, Other };

// Console input events looked at in one test: far more than a person types between two polls.
constexpr DWORD CONSOLE_EVENTS_PEEKED = 256;
INPUT_RECORD console_events[CONSOLE_EVENTS_PEEKED];

HANDLE input_handle() { return GetStdHandle(STD_INPUT_HANDLE); }

InputKind input_kind() {
    static const InputKind kind = [] {
        const HANDLE input = input_handle();
        DWORD mode = 0;
        if (input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode))
            return InputKind::Console;
        return GetFileType(input) == FILE_TYPE_PIPE ? InputKind::Pipe : InputKind::Other;
    }();
    return kind;
}

// ReadFile on standard input, waiting; 0 at the end of input or on an error.
int read_handle(char* buf, int capacity) {
    for (;;) {
        DWORD n = 0;
        if (ReadFile(input_handle(), buf, static_cast<DWORD>(capacity), &n, nullptr))
            return static_cast<int>(n);
        // Ctrl-C at a console aborts the read under way; the engine ignores it, as on POSIX.
        if (GetLastError() != ERROR_OPERATION_ABORTED) return 0;
    }
}

bool is_enter_down(const INPUT_RECORD& event) {
    return event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
           (event.Event.KeyEvent.wVirtualKeyCode == VK_RETURN ||
            event.Event.KeyEvent.uChar.AsciiChar == '\r');
}

bool console_line_waiting(HANDLE input) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input, &waiting)) return true;  // the read fails at once
    if (waiting == 0) return false;
    DWORD seen = 0;
    if (!PeekConsoleInputW(input, console_events, CONSOLE_EVENTS_PEEKED, &seen)) return true;
    DWORD leading_other = 0;  // mouse, focus, menu and size events before the first key
    while (leading_other < seen && console_events[leading_other].EventType != KEY_EVENT) ++leading_other;
    for (DWORD i = leading_other; i < seen; ++i)
        if (is_enter_down(console_events[i])) return true;
    // Events that are no keys never make a line: dropped, so that they cannot fill the queue.
    if (leading_other > 0) {
        DWORD dropped = 0;
        ReadConsoleInputW(input, console_events, leading_other, &dropped);
    }
    return false;
}

// The thread reading a pipe that cannot be peeked into, and what it read that the reader has not
// taken yet. Started once, on the first test that finds the pipe so; then it alone reads the handle.
struct PipeRelay {
    static constexpr int CAPACITY = 1 << 16;
    std::mutex lock;
    std::condition_variable changed;  // bytes arrived, the end came, or the reader made room
    char held[CAPACITY];
    int held_length = 0;   // under lock
    bool ended = false;    // under lock: the handle gave its end of input (or an error)
    bool running = false;  // main thread only

    void relay() {
        static char chunk[CAPACITY];
        for (;;) {
            const int n = read_handle(chunk, CAPACITY);
            std::unique_lock<std::mutex> hold(lock);
            if (n <= 0) {
                ended = true;
                changed.notify_all();
                return;
            }
            changed.wait(hold, [&] { return CAPACITY - held_length >= n; });
            std::memcpy(held + held_length, chunk, n);
            held_length += n;
            changed.notify_all();
        }
    }

    // False when no thread can be had.
    bool start() {
        try {
            std::thread([this] { relay(); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        running = true;
        return true;
    }

    bool ready() {
        const std::lock_guard<std::mutex> hold(lock);
        return held_length > 0 || ended;
    }

    int take(char* buf, int capacity) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return held_length > 0 || ended; });
        const int n = held_length < capacity ? held_length : capacity;
        std::memcpy(buf, held, n);
        held_length -= n;
        std::memmove(held, held + n, held_length);
        changed.notify_all();
        return n;
    }
};
PipeRelay pipe_relay;

bool pipe_ready(HANDLE input) {
    if (pipe_relay.running) return pipe_relay.ready();
    DWORD waiting = 0;
    if (PeekNamedPipe(input, nullptr, 0, nullptr, &waiting, nullptr)) return waiting > 0;
    // A pipe whose writer is gone: the read returns the end of input at once.
    if (GetLastError() == ERROR_BROKEN_PIPE) return true;
    // A pipe that cannot be peeked into: the relay reads it from now on. Without a thread, the
    // read would wait; nothing is said to be there.
    return pipe_relay.start() && pipe_relay.ready();
}

}  // namespace

int read_standard_input(char* buf, int capacity) {
    return pipe_relay.running ? pipe_relay.take(buf, capacity) : read_handle(buf, capacity);
}

bool standard_input_ready() {
    const HANDLE input = input_handle();
    switch (input_kind()) {
        case InputKind::Pipe:
            return pipe_ready(input);
        case InputKind::Console:
            return console_line_waiting(input);
        case InputKind::Other:
            break;
    }
    return true;
}

// The standard streams on Windows.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "driver/streams.h"

void prepare_standard_streams() {
    // The mode must be set before anything is read or written, or the first bytes would still be
    // translated.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

int silence_standard_output() {
    // Earlier text must reach the real output before the switch.
    std::fflush(stdout);
    const int out = _fileno(stdout);
    const int saved = _dup(out);
    if (saved < 0) return -1;
    const int null_fd = _open("NUL", _O_WRONLY | _O_BINARY);
    if (null_fd < 0 || _dup2(null_fd, out) < 0) {
        if (null_fd >= 0) _close(null_fd);
        _close(saved);
        return -1;
    }
    _close(null_fd);
    return saved;
}

void restore_standard_output(int saved) {
    if (saved < 0) return;
    // What was printed during the silence is dropped here, before the saved descriptor returns.
    std::fflush(stdout);
    _dup2(saved, _fileno(stdout));
    _close(saved);
}

// Standard input on POSIX systems: file descriptor 0, read(2) and poll(2).
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "control/input_source.h"

int read_standard_input(char* buf, int capacity) {
    ssize_t n;
    do {
        n = read(0, buf, static_cast<size_t>(capacity));
    } while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<int>(n) : 0;
}

bool standard_input_ready() {
    // A readable descriptor (data, hang-up or error) does not block the read.
    pollfd request{0, POLLIN, 0};
    return poll(&request, 1, 0) > 0;
}

// The standard streams on POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "driver/streams.h"

void prepare_standard_streams() {}

int silence_standard_output() {
    // Text still buffered belongs to the real output, so it must leave before the descriptor
    // changes.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    if (saved < 0) return -1;
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0) {
        if (null_fd >= 0) close(null_fd);
        close(saved);
        return -1;
    }
    close(null_fd);
    return saved;
}

void restore_standard_output(int saved) {
    if (saved < 0) return;
    // Flushed while the descriptor still points at the null device; later, the silenced text would
    // appear on the restored output.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

// Learn files on POSIX systems: open(2) with O_EXCL for the temporary file, rename(2) to replace,
// flock(2) on the folder itself for the lock (no lock file to leave behind).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "book/learn_files_system.h"

FILE* open_file_for_reading(const char* name, bool regular_only) {
    if (!regular_only) return std::fopen(name, "r");
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    FILE* file = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "r") : nullptr;
    if (!file) close(fd);
    return file;
}

FILE* create_new_file(const char* name, bool& exists) {
    exists = false;
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        exists = errno == EEXIST;
        return nullptr;
    }
    FILE* file = fdopen(fd, "w");
    if (file) return file;
    close(fd);
    std::remove(name);
    return nullptr;
}

long process_number() { return static_cast<long>(getpid()); }

bool replace_file(const char* from, const char* to) { return std::rename(from, to) == 0; }

FolderLock::FolderLock() : handle_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (handle_ >= 0)
        while (flock(static_cast<int>(handle_), LOCK_EX) != 0 && errno == EINTR) {
        }
}

FolderLock::~FolderLock() {
    if (handle_ >= 0) close(static_cast<int>(handle_));  // closing releases the lock
}

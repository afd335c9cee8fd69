// Reading a Syzygy table file for its checks on POSIX systems: the file mapped with mmap(2).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "search/tablebase_files.h"

// Turns down a wrong name before touching the disk, then lets syzygy_table_fault judge the mapped
// bytes and returns its answer, empty for a usable table.
std::string syzygy_file_fault(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (syzygy_name_pieces(name) == 0) return "its name is not that of a Syzygy table";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "it cannot be read";
    struct stat status;
    // Opening a directory read-only succeeds, so the type has to be checked here.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return "it is not a file";
    }
    const size_t size = static_cast<size_t>(status.st_size);
    // mmap refuses a length of zero.
    if (size == 0) {
        close(fd);
        return "it is empty";
    }
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor, so one close serves both outcomes.
    close(fd);
    if (map == MAP_FAILED) return "it cannot be read";
    std::string fault = syzygy_table_fault(name, static_cast<const unsigned char*>(map), size);
    munmap(map, size);
    return fault;
}

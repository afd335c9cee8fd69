/*
 * Moves the test process into a throwaway directory and back, so that relative file names land
 * there. One pair of paths holds the state, so each enter needs its leave before the next enter.
 */
#include "support/book_scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {
std::filesystem::path previous_dir;
std::filesystem::path scratch_dir;
}  // namespace

std::string book_enter_scratch_dir() {
    previous_dir = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "book-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path from here on.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    scratch_dir = pattern;
    std::filesystem::current_path(scratch_dir);
    return pattern;
}

void book_leave_scratch_dir() {
    // An empty path means no scratch directory is active, so a second leave does nothing.
    if (scratch_dir.empty()) return;
    // Step out first, so that the working directory is not the one being deleted.
    std::filesystem::current_path(previous_dir);
    std::filesystem::remove_all(scratch_dir);
    scratch_dir.clear();
}

void book_write_file(const char* name, const std::string& content) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string book_read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool book_file_exists(const char* name) { return std::filesystem::exists(name); }

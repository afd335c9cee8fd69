/*
 * Moves the test process into a temporary directory of its own and back, and checks learn-file
 * text against a position. Entering stores the old and the new directory in two file-level paths
 * and leaving consumes them, so the calls must pair up: a second enter before a leave would
 * overwrite both. The file helpers take names relative to the working directory, so they act in
 * the scratch directory in between.
 */
#include "support/book_scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "position/keys.h"
#include "position/learn_table.h"
#include "support/position_fixture.h"
#include "support/record.h"

namespace {
std::filesystem::path previous_dir;
std::filesystem::path scratch_dir;
}  // namespace

std::string book_enter_scratch_dir() {
    previous_dir = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "book-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern must be a writable buffer and
    // afterwards holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    scratch_dir = pattern;
    std::filesystem::current_path(scratch_dir);
    return pattern;
}

void book_leave_scratch_dir() {
    if (scratch_dir.empty()) return;
    // Step out first, so that the directory being removed is no longer the working directory.
    std::filesystem::current_path(previous_dir);
    std::filesystem::remove_all(scratch_dir);
    // An empty path marks "not inside", which turns a repeated leave into a no-op.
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

bool learn_text_holds(const std::string& text, const char* placement, int colour) {
    // The keys must be filled before set_position, which computes hash_key from them.
    fill_zobrist();
    set_position(placement, colour);
    // Five lines an entry in index order, the key first: the low 32 bits of hash_key, signed.
    const long long key = static_cast<int32_t>(static_cast<uint32_t>(rec.hash_key));
    // The mask works on the signed key too: low bits 0xFFFFFFFF give key -1 and index
    // LEARN_ENTRIES - 1. Entry 3 then starts at lines[15].
    const size_t index = static_cast<size_t>(key & (LEARN_ENTRIES - 1));
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines.size() > 5 * index && lines[5 * index] == std::to_string(key);
}

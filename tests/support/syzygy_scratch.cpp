/*
 * Reads committed table files whole, makes damaged variants in memory, and writes bytes into a
 * temporary folder that lasts as long as its object.
 */
#include "support/syzygy_scratch.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

std::string syzygy_fixture(const std::string& name) {
    std::ifstream in(std::string(SYZYGY_FIXTURES) + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("no fixture " + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string syzygy_random_body(const std::string& bytes, unsigned seed, size_t size) {
    constexpr size_t Kept = 64;
    if (size == 0) size = bytes.size();
    // A size under 64 gives a plain prefix with no random bytes: size 40 keeps 40.
    std::string damaged = bytes.substr(0, std::min(Kept, size));
    std::mt19937 generator(seed);
    while (damaged.size() < size) damaged.push_back(static_cast<char>(generator() & 0xff));
    return damaged;
}

SyzygyScratch::SyzygyScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "syzygy-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern is the real path only after this call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

SyzygyScratch::~SyzygyScratch() {
    // Taking an error_code keeps remove_all from throwing a filesystem error out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string SyzygyScratch::write(const std::string& name, const std::string& bytes) const {
    const std::string file = path_ + "/" + name;
    // The unnamed stream closes when this statement ends, so the file is flushed before its path
    // is returned.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return file;
}

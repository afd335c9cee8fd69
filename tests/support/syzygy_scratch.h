// Folders of Syzygy table files for the table tests: copies of the committed fixtures
// (tests/fixtures/syzygy/) and bad files made from them at test time, so that no garbage is committed.
#pragma once

#include <cstddef>
#include <string>

// The bytes of a committed fixture ("KQvK.rtbw").
std::string syzygy_fixture(const std::string& name);

// `bytes` as a file damaged past its start might arrive: the first 64 bytes kept, the rest replaced by
// bytes from a generator seeded with `seed` (std::mt19937, the same on every machine), `size` bytes
// in all (0: as many as `bytes`).
std::string syzygy_random_body(const std::string& bytes, unsigned seed, size_t size = 0);

// A fresh folder under the system's temporary folder, removed with all it holds when it goes.
class SyzygyScratch {
   public:
    SyzygyScratch();
    ~SyzygyScratch();
    SyzygyScratch(const SyzygyScratch&) = delete;
    SyzygyScratch& operator=(const SyzygyScratch&) = delete;
    const std::string& path() const { return path_; }
    // Writes `bytes` as the file `name` of the folder; returns the file's path.
    std::string write(const std::string& name, const std::string& bytes) const;

   private:
    std::string path_;
};

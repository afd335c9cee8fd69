// The system's side of the learn files (learn_files_posix.cpp, learn_files_windows.cpp): opening,
// creating a file of this process's own, replacing a file in one step and the lock that keeps the
// copies of the engine sharing a working folder apart.
#pragma once

#include <cstdint>
#include <cstdio>

// Opens the file `name` for reading; nullptr when it cannot. With regular_only, only a regular
// file, and without waiting: a pipe or a device in its place has no records to keep, and waiting
// for a writer would stop the game.
FILE* open_file_for_reading(const char* name, bool regular_only);

// Creates the file `name` for writing, only when no file of that name exists (then `exists` is
// set); nullptr when it cannot.
FILE* create_new_file(const char* name, bool& exists);

// This process's number, which tells its temporary files from those of other copies.
long process_number();

// Puts the complete file `from` in the place of `to` in one step, so that a reader sees the old
// file or the new one and nothing in between; false when the system refused.
bool replace_file(const char* from, const char* to);

// Several copies of the engine may share a working folder. The lock keeps their read-merge-write
// steps apart; where it cannot be had the save goes ahead unlocked, as a single copy would.
class FolderLock {
   public:
    FolderLock();  // waits for the lock
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

   private:
    intptr_t handle_;  // the system's handle of what is locked, or -1
};

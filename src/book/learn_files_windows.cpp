// Learn files on Windows: CreateFile with CREATE_NEW for the temporary file, MoveFileEx to replace,
// LockFileEx for the lock. A folder cannot be locked on Windows, so the lock is taken on a file
// of its own, learn.lock, which stays in the folder.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "book/learn_files_system.h"

namespace {

// A file held by something else (a reader of another copy, a virus scanner) cannot be replaced
// for a moment: tries, a few milliseconds apart, before the save gives up.
constexpr int REPLACE_TRIES = 20;
constexpr DWORD REPLACE_PAUSE_MS = 10;

// A C stream over an open handle; closes the handle when no stream can be made.
FILE* stream_of(HANDLE handle, int flags, const char* mode) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE* file = _fdopen(fd, mode);
    if (!file) _close(fd);
    return file;
}

}  // namespace

FILE* open_file_for_reading(const char* name, bool regular_only) {
    // Shared for deleting too, so that another copy may replace the file while this one reads it.
    const HANDLE handle =
        CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    if (regular_only && GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return nullptr;
    }
    // Text mode: a file edited by hand may end its lines in CR LF.
    return stream_of(handle, _O_RDONLY | _O_TEXT, "r");
}

FILE* create_new_file(const char* name, bool& exists) {
    exists = false;
    const HANDLE handle =
        CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return nullptr;
    }
    // Binary: the file holds the same bytes as one written on any other system.
    FILE* file = stream_of(handle, _O_WRONLY | _O_BINARY, "wb");
    if (!file) DeleteFileA(name);
    return file;
}

long process_number() { return static_cast<long>(GetCurrentProcessId()); }

bool replace_file(const char* from, const char* to) {
    for (int attempt = 0; attempt < REPLACE_TRIES; ++attempt) {
        if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
        Sleep(REPLACE_PAUSE_MS);
    }
    return false;
}

FolderLock::FolderLock() : handle_(-1) {
    const HANDLE handle = CreateFileA("learn.lock", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    OVERLAPPED at{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
        CloseHandle(handle);
        return;
    }
    handle_ = reinterpret_cast<intptr_t>(handle);
}

FolderLock::~FolderLock() {
    if (handle_ == -1) return;
    const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED at{};
    UnlockFileEx(handle, 0, 1, 0, &at);
    CloseHandle(handle);
}

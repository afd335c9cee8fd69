// Reading a Syzygy table file for its checks on Windows: the file mapped with CreateFileMapping.
#include <windows.h>

#include <filesystem>

#include "search/tablebase_files.h"

// Checks the name first, then maps the whole file read-only and returns what syzygy_table_fault
// says of its bytes, empty for a usable table.
std::string syzygy_file_fault(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (syzygy_name_pieces(name) == 0) return "its name is not that of a Syzygy table";
    const std::wstring wide = std::filesystem::path(path).wstring();
    // Without FILE_SHARE_WRITE this fails while another handle has the file open for writing. A
    // directory fails here too, as opening one needs FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "it cannot be read";
    LARGE_INTEGER length;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length)) {
        CloseHandle(file);
        return "it is not a file";
    }
    const size_t size = static_cast<size_t>(length.QuadPart);
    // A mapping of an empty file cannot be created.
    if (size == 0) {
        CloseHandle(file);
        return "it is empty";
    }
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    // The mapping object keeps the file open, and the view below keeps the mapping, so each handle
    // can go early.
    CloseHandle(file);
    if (mapping == nullptr) return "it cannot be read";
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    if (view == nullptr) return "it cannot be read";
    std::string fault = syzygy_table_fault(name, static_cast<const unsigned char*>(view), size);
    UnmapViewOfFile(view);
    return fault;
}

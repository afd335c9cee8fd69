// Pages on Windows: VirtualAlloc, with large pages when the account holds the privilege to lock
// memory (SeLockMemoryPrivilege, "Lock pages in memory"), the plain allocation otherwise.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "position/pages.h"
#include "position/pages_system.h"
#include "position/types.h"

size_t system_page_bytes() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize > 0 ? info.dwPageSize : 4096;
}

bool populate_pages(unsigned char* start, size_t bytes) {
    // Windows has no advice that faults pages in for writing. An atomic add of nothing writes each
    // page without changing it, also while a search stores into the same page.
    const size_t page = system_page_bytes();
    for (size_t at = 0; at < bytes; at += page)
        std::atomic_ref<unsigned char>(start[at]).fetch_add(0, std::memory_order_relaxed);
    return true;
}

bool release_pages(unsigned char*, size_t) {
    // Decommitting and committing again would give zero pages, but a commit refused between the
    // two (the system's commit limit reached meanwhile) would leave a table without memory. Writing
    // the zeros cannot fail; the caller does.
    return false;
}

void advise_large_pages(void*, uint64_t) {}

namespace {

uint64_t whole_large_pages(uint64_t bytes) {
    return (bytes + LARGE_PAGE_BYTES - 1) / LARGE_PAGE_BYTES * LARGE_PAGE_BYTES;
}

// True once the process holds the privilege large pages need; asked for once.
bool may_lock_memory() {
    static const bool held = [] {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
            return false;
        TOKEN_PRIVILEGES wanted{};
        wanted.PrivilegeCount = 1;
        wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        // AdjustTokenPrivileges succeeds without granting a privilege the account lacks; only
        // the last error tells.
        const bool granted =
            LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &wanted.Privileges[0].Luid) &&
            AdjustTokenPrivileges(token, FALSE, &wanted, 0, nullptr, nullptr) &&
            GetLastError() == ERROR_SUCCESS;
        CloseHandle(token);
        return granted;
    }();
    return held;
}

// Large pages are resident and locked from the start; nullptr when they cannot be had.
void* take_large_pages(uint64_t bytes) {
    const SIZE_T large = GetLargePageMinimum();
    if (large == 0 || large % LARGE_PAGE_BYTES != 0 || !may_lock_memory()) return nullptr;
    const uint64_t whole = (bytes + large - 1) / large * large;
    return VirtualAlloc(nullptr, whole, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
}

}  // namespace

void* take_pages(uint64_t bytes) {
    const uint64_t mapped = whole_large_pages(bytes);
    if (void* const large = take_large_pages(mapped)) return large;
    // Reserve a large page more than needed and commit only the part that starts on a large-page
    // boundary (Windows aligns to 64 KiB); the reservation is released whole.
    void* const reserved = VirtualAlloc(nullptr, mapped + LARGE_PAGE_BYTES, MEM_RESERVE, PAGE_NOACCESS);
    if (reserved == nullptr) return nullptr;
    const auto raw = reinterpret_cast<uintptr_t>(reserved);
    const uintptr_t aligned = (raw + LARGE_PAGE_BYTES - 1) & ~static_cast<uintptr_t>(LARGE_PAGE_BYTES - 1);
    void* const start = VirtualAlloc(reinterpret_cast<void*>(aligned), mapped, MEM_COMMIT, PAGE_READWRITE);
    if (start == nullptr) VirtualFree(reserved, 0, MEM_RELEASE);
    return start;
}

void give_back_pages(void* start, uint64_t) {
    if (start == nullptr) return;
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(start, &region, sizeof region) != 0) VirtualFree(region.AllocationBase, 0, MEM_RELEASE);
}

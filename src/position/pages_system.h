// The system's side of pages.cpp (pages_posix.cpp, pages_windows.cpp): the page size, faulting
// pages in and handing them back.
#pragma once

#include <cstddef>

// The size of the pages the system hands out.
size_t system_page_bytes();

// Faults the pages of [start, start + bytes) in for writing, their contents unchanged (start on a
// page boundary), while other threads may read and write them. False when the system cannot
// (a Linux kernel before 5.14, memory short): the pages then come at their first touch.
bool populate_pages(unsigned char* start, size_t bytes);

// Hands the whole pages [start, start + bytes) of private memory back to the system, which gives
// zero-filled pages on their next touch. False when it refuses: they are as they were.
bool release_pages(unsigned char* start, size_t bytes);

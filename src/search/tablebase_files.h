// Syzygy table files checked before the probing library may read them. Fathom trusts every file it
// opens: a table whose header holds other pieces than its name (a copy under the wrong name), a
// truncated file or a damaged header makes its first probe abort the program, read outside the file
// or recurse without end. This reads a file's header and a few entries of its index, never its
// compressed data, and needs no library.
#pragma once

#include <cstddef>
#include <string>

// The number of pieces of a Syzygy table named `file_name` ("KQvKR.rtbw" or "KQvKR.rtbz": 4), 0 for
// any other name. Only the names Fathom looks for count: each side a king and then its pieces from
// the queen down to the pawns, the side with more pieces (or, with as many, the stronger ones) first,
// three to seven pieces in all.
int syzygy_name_pieces(const std::string& file_name);

// Why the table file at `path` cannot be used ("it is cut short: ..."), empty when it can. The
// file's name (the last part of `path`) says what it must hold. Checked: the magic number of its
// kind; the pieces, their order and the layout in the header against the name; every length and
// count the header gives (and the decoding tree it describes) against the bounds the library relies
// on; the file's size against the one the header implies; and the first, middle and last entries of
// each index against the blocks that follow. A file whose header holds together but whose block
// sizes or compressed data were damaged still passes.
std::string syzygy_file_fault(const std::string& path);
// The same for a file named `file_name` whose `size` bytes are at `data`.
std::string syzygy_table_fault(const std::string& file_name, const unsigned char* data, size_t size);

#include "search/tablebase_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The layout checked here is the one Fathom (tbprobe.c: init_table, setup_pairs, init_enc_info)
// reads, and so the one Ronald de Man's generator writes: the magic number; a byte giving the number
// of pieces, pawns or not and whether each side to move has its own table; for each sub-table (one,
// or four for the leading pawn's file) the order of the pieces' groups and the pieces, one nibble per
// side to move; then for each table the parameters of its compression (block size, index spacing,
// number of blocks, the lengths of the canonical Huffman code, the symbols and their pairs); for
// distance-to-zero tables the maps from stored values to distances; then the index tables, the block
// size tables and the blocks, each table's blocks 64-byte aligned; and a 16-byte tail.
namespace {

constexpr int MaxPieces = 7;               // Fathom's TB_PIECES
constexpr uint32_t WdlMagic = 0x5d23e871;  // the first four bytes of a .rtbw file, little-endian
constexpr uint32_t DtzMagic = 0xa50c66d7;  // and of a .rtbz file
constexpr unsigned MaxSymbols = 4096;      // Fathom asserts fewer symbols than this
constexpr int MaxCodeLength = 32;          // Fathom's decoder takes at most 32 bits a symbol
constexpr int MaxSymbolValues = 256;       // a symbol stands for at most 256 values (its length is a byte)
constexpr int WdlValues = 5;               // loss, blessed loss, draw, cursed win, win
constexpr size_t TailBytes = 16;           // after the last block
constexpr size_t BlockAlignment = 64;
// Sane bounds of the compression's parameters: beyond them Fathom's shifts overflow, and no generated
// table comes near them (block sizes of 32 bytes to a few KiB, index entries every 2^15 to 2^20 positions).
constexpr unsigned MinBlockBits = 3, MaxBlockBits = 30;
constexpr unsigned MinIndexBits = 1, MaxIndexBits = 30;

// The file's piece codes: 1 to 6 the white pawn, knight, bishop, rook, queen and king, 9 to 14 black's.
constexpr int WhitePawn = 1, WhiteKing = 6, BlackPawn = 9, BlackKing = 14, Black = 8;
int piece_code(char letter) {
    constexpr const char* Letters = "PNBRQK";
    const char* at = std::strchr(Letters, letter);
    return at != nullptr && letter != '\0' ? static_cast<int>(at - Letters) + 1 : 0;
}

// What a table's name says it holds, in the terms of Fathom's set-up of its entry (init_tb).
struct Material {
    int count[16] = {};  // pieces by code
    int pieces = 0;
    bool pawns = false;
    bool symmetric = false;  // both sides alike: one table for both sides to move
    // No pawns, and the kings the only pieces without a twin: the kings are encoded together.
    bool kings_alone = false;
    // Pawn tables: the code of the pawns encoded first, their number, and the other side's pawns.
    int lead_pawn = 0;
    int lead_pawns = 0, other_pawns = 0;
};

enum class Kind { Wdl, Dtz };

// Reads a table file's name. Only names Fathom opens pass: its loops (tb_init) list each side's
// pieces from the queen down and put the side with more pieces first, or with as many, the side whose
// pieces are stronger from the first that differs.
bool read_name(const std::string& file_name, Kind& kind, Material& m) {
    constexpr size_t SuffixLength = 5;
    if (file_name.size() <= SuffixLength) return false;
    const std::string suffix = file_name.substr(file_name.size() - SuffixLength);
    if (suffix == ".rtbw")
        kind = Kind::Wdl;
    else if (suffix == ".rtbz")
        kind = Kind::Dtz;
    else
        return false;
    const std::string stem = file_name.substr(0, file_name.size() - SuffixLength);
    const size_t v = stem.find('v');
    if (v == std::string::npos || stem.find('v', v + 1) != std::string::npos) return false;
    std::vector<int> side_codes[2];
    for (int side = 0; side < 2; ++side) {
        const std::string letters = side == 0 ? stem.substr(0, v) : stem.substr(v + 1);
        if (letters.empty() || letters[0] != 'K') return false;
        for (size_t i = 1; i < letters.size(); ++i) {
            const int code = piece_code(letters[i]);
            if (code == 0 || code == WhiteKing) return false;
            if (!side_codes[side].empty() && code > side_codes[side].back()) return false;  // queen first
            side_codes[side].push_back(code);
        }
    }
    const std::vector<int>& white = side_codes[0];
    const std::vector<int>& black = side_codes[1];
    if (white.size() < black.size()) return false;
    if (white.size() == black.size() && white < black) return false;  // the stronger side first
    m = Material{};
    m.count[WhiteKing] = m.count[BlackKing] = 1;
    for (int code : white) ++m.count[code];
    for (int code : black) ++m.count[code | Black];
    m.pieces = 2 + static_cast<int>(white.size() + black.size());
    if (m.pieces < 3 || m.pieces > MaxPieces) return false;
    m.symmetric = white == black;
    m.pawns = m.count[WhitePawn] > 0 || m.count[BlackPawn] > 0;
    if (!m.pawns) {
        int single = 0;
        for (int c : m.count) single += c == 1;
        m.kings_alone = single == 2;
    } else {
        // The leading pawns are white's, unless black has pawns and white none or more than black.
        const bool black_leads =
            m.count[BlackPawn] > 0 && (m.count[WhitePawn] == 0 || m.count[WhitePawn] > m.count[BlackPawn]);
        m.lead_pawn = black_leads ? BlackPawn : WhitePawn;
        m.lead_pawns = m.count[m.lead_pawn];
        m.other_pawns = m.count[m.lead_pawn ^ Black];
    }
    return true;
}

// The file: has() tells whether bytes lie inside it, and the readers leave that to their callers.
struct Bytes {
    const uint8_t* data;
    size_t size;
    bool has(size_t at, size_t count) const { return at <= size && count <= size - at; }
    unsigned u8(size_t at) const { return data[at]; }
    unsigned u16(size_t at) const { return data[at] | data[at + 1] << 8; }
    uint32_t u32(size_t at) const { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; }
};

// Binomial coefficient C(n, k) for the small numbers of placements here.
uint64_t choose(int n, int k) {
    if (k < 0 || n < k) return 0;
    uint64_t result = 1;
    for (int i = 0; i < k; ++i) result = result * static_cast<uint64_t>(n - i) / static_cast<uint64_t>(i + 1);
    return result;
}

// The squares of the leading pawn's file group, as Fathom numbers them for the placements of the
// other leading pawns (PawnTwist[0], ranks 2 to 7, files a to h).
constexpr int PawnTwist[6][8] = {
    {47, 35, 23, 11, 10, 22, 34, 46}, {45, 33, 21, 9, 8, 20, 32, 44}, {43, 31, 19, 7, 6, 18, 30, 42},
    {41, 29, 17, 5, 4, 16, 28, 40},   {39, 27, 15, 3, 2, 14, 26, 38}, {37, 25, 13, 1, 0, 12, 24, 36},
};
// The placements of `lead` leading pawns with the first on file `file` (a to d): Fathom's PawnFactorFile.
uint64_t leading_pawn_placements(int lead, int file) {
    uint64_t sum = 0;
    for (int rank = 0; rank < 6; ++rank) sum += choose(PawnTwist[rank][file], lead - 1);
    return sum;
}

// The pieces of one sub-table (one nibble of each byte, `shift` 0 or 4) against the name: the same
// pieces, the leading pawns first and then the other side's pawns, the kings first where they are
// encoded together. Anything else sends Fathom looking for pieces the board has not (its first probe
// aborts) or indexing outside its tables.
bool pieces_match(const Bytes& f, size_t at, int shift, const Material& m, bool more_pawns) {
    int count[16] = {};
    for (int i = 0; i < m.pieces; ++i) {
        const int code = (f.u8(at + 1 + more_pawns + i) >> shift) & 0x0f;
        ++count[code];
        if (m.pawns && i < m.lead_pawns && code != m.lead_pawn) return false;
        if (m.pawns && i >= m.lead_pawns && i < m.lead_pawns + m.other_pawns && code != (m.lead_pawn ^ Black))
            return false;
        if (m.kings_alone && i < 2 && code != WhiteKing && code != BlackKing) return false;
    }
    return std::equal(std::begin(count), std::end(count), std::begin(m.count));
}

// The number of positions of one sub-table, as Fathom's init_enc_info counts them; false when its
// order of the groups is not one Fathom can follow (it would leave a factor unset or write past
// its arrays).
bool count_positions(const Bytes& f, size_t at, int shift, int file, const Material& m, bool more_pawns,
                     uint64_t& positions) {
    int piece[MaxPieces], norm[MaxPieces] = {};
    for (int i = 0; i < m.pieces; ++i) piece[i] = (f.u8(at + 1 + more_pawns + i) >> shift) & 0x0f;
    const int order = (f.u8(at) >> shift) & 0x0f;
    const int order2 = more_pawns ? (f.u8(at + 1) >> shift) & 0x0f : 0x0f;
    int k = norm[0] = m.pawns ? m.lead_pawns : m.kings_alone ? 2 : 3;
    if (more_pawns) {
        norm[k] = m.other_pawns;
        k += norm[k];
    }
    for (int i = k; i < m.pieces; i += norm[i])
        for (int j = i; j < m.pieces && piece[j] == piece[i]; ++j) ++norm[i];
    int free_squares = 64 - k;
    bool order_met = false, order2_met = !more_pawns;
    uint64_t placements = 1;
    for (int i = 0; k < m.pieces || i == order || i == order2; ++i) {
        if (i == order) {
            order_met = true;
            placements *= m.pawns ? leading_pawn_placements(norm[0], file) : m.kings_alone ? 462 : 31332;
        } else if (i == order2) {
            order2_met = true;
            placements *= choose(48 - norm[0], norm[norm[0]]);
        } else {
            if (k >= m.pieces) return false;
            placements *= choose(free_squares, norm[k]);
            free_squares -= norm[k];
            k += norm[k];
        }
    }
    positions = placements;
    return order_met && order2_met;
}

// One table's compression parameters (Fathom's setup_pairs) and the sizes of its parts.
struct Pairs {
    bool constant = false;  // one value for every position: no index, sizes or blocks
    unsigned flags = 0;
    unsigned index_bits = 0, block_bits = 0;
    uint64_t real_blocks = 0, blocks = 0;
    uint64_t index_bytes = 0, size_bytes = 0, data_bytes = 0;
    unsigned largest_leaf = 0;  // the largest value a symbol stands for
    size_t index_at = 0, size_at = 0;
};

const char* const Short = "short";  // the header runs past the end of the file
const char* const Damaged = "damaged";

// The symbols: each a leaf (a value) or a pair of two other symbols. Fathom follows the pairs
// recursively without a check: a pair out of range reads outside the file, a cycle recurses until
// the stack overflows. Each must name symbols that exist, with no cycle, standing for at most 256
// values; a win/draw/loss value is one of five.
const char* check_symbols(const Bytes& f, size_t at, unsigned symbols, Kind kind, unsigned& largest_leaf) {
    constexpr unsigned Leaf = 0x0fff;
    enum : uint8_t { New, Open, Done };
    std::vector<uint8_t> state(symbols, New);
    std::vector<int> values(symbols, 0);
    std::vector<unsigned> stack;
    auto left = [&](unsigned s) { return f.u8(at + 3 * s) | (f.u8(at + 3 * s + 1) & 0x0f) << 8; };
    auto right = [&](unsigned s) { return f.u8(at + 3 * s + 1) >> 4 | f.u8(at + 3 * s + 2) << 4; };
    largest_leaf = 0;
    for (unsigned first = 0; first < symbols; ++first) {
        if (state[first] != New) continue;
        stack.push_back(first);
        while (!stack.empty()) {
            const unsigned s = stack.back();
            if (state[s] == Done) {
                stack.pop_back();
                continue;
            }
            if (right(s) == Leaf) {
                if (kind == Kind::Wdl && f.u8(at + 3 * s) >= WdlValues) return Damaged;
                largest_leaf = std::max(largest_leaf, left(s));
                values[s] = 1;
                state[s] = Done;
                stack.pop_back();
                continue;
            }
            const unsigned a = left(s), b = right(s);
            if (a >= symbols || b >= symbols) return Damaged;
            if (state[s] == New) {
                state[s] = Open;
                for (unsigned child : {a, b}) {
                    if (state[child] == Open) return Damaged;  // a cycle
                    if (state[child] == New) stack.push_back(child);
                }
                continue;
            }
            values[s] = values[a] + values[b];
            if (values[s] > MaxSymbolValues) return Damaged;
            state[s] = Done;
            stack.pop_back();
        }
    }
    return nullptr;
}

// The canonical Huffman code: Fathom decodes a code of length l as the symbol offset[l] plus the
// code's distance from base[l], with no check that the symbol exists. Every code the table's lengths
// allow must decode to one of its symbols.
bool codes_in_range(const Bytes& f, size_t offsets_at, int min_length, int max_length, unsigned symbols) {
    const int lengths = max_length - min_length + 1;
    uint64_t base[MaxCodeLength];
    auto offset = [&](int i) { return static_cast<uint64_t>(f.u16(offsets_at + 2 * i)); };
    base[lengths - 1] = 0;
    for (int i = lengths - 2; i >= 0; --i) base[i] = (base[i + 1] + offset(i) - offset(i + 1)) / 2;
    for (int i = 0; i < lengths; ++i) base[i] <<= 64 - (min_length + i);
    uint64_t below = UINT64_MAX;  // codes of this length are under every shorter length's base
    bool first = true;
    for (int i = 0; i < lengths; ++i) {
        const int length = min_length + i;
        if (first || below > base[i]) {
            const uint64_t largest_code = first ? UINT64_MAX : below - 1;
            const uint64_t largest_symbol = offset(i) + ((largest_code - base[i]) >> (64 - length));
            if (largest_symbol >= symbols) return false;
        }
        if (first || base[i] < below) below = base[i];
        first = false;
    }
    return true;
}

const char* read_pairs(const Bytes& f, size_t& at, uint64_t positions, Kind kind, Pairs& p) {
    if (!f.has(at, 2)) return Short;
    p.flags = f.u8(at);
    if (p.flags & 0x80) {
        if (kind == Kind::Wdl && f.u8(at + 1) >= WdlValues) return Damaged;
        p.constant = true;
        at += 2;
        return nullptr;
    }
    if (!f.has(at, 10)) return Short;
    p.block_bits = f.u8(at + 1);
    p.index_bits = f.u8(at + 2);
    p.real_blocks = f.u32(at + 4);
    p.blocks = p.real_blocks + f.u8(at + 3);
    const int max_length = static_cast<int>(f.u8(at + 8));
    const int min_length = static_cast<int>(f.u8(at + 9));
    if (p.block_bits < MinBlockBits || p.block_bits > MaxBlockBits || p.index_bits < MinIndexBits ||
        p.index_bits > MaxIndexBits || p.real_blocks == 0 || min_length < 1 || max_length < min_length ||
        max_length > MaxCodeLength)
        return Damaged;
    const int lengths = max_length - min_length + 1;
    if (!f.has(at, 12 + 2 * static_cast<size_t>(lengths))) return Short;
    const unsigned symbols = f.u16(at + 10 + 2 * lengths);
    const size_t symbols_at = at + 12 + 2 * lengths;
    if (symbols == 0 || symbols >= MaxSymbols) return Damaged;
    if (!f.has(symbols_at, 3 * symbols)) return Short;
    if (const char* fault = check_symbols(f, symbols_at, symbols, kind, p.largest_leaf)) return fault;
    if (!codes_in_range(f, at + 10, min_length, max_length, symbols)) return Damaged;
    if (positions == 0) return Damaged;
    at = symbols_at + 3 * symbols + (symbols & 1);
    const uint64_t indices = (positions + (uint64_t{1} << p.index_bits) - 1) >> p.index_bits;
    p.index_bytes = 6 * indices;
    p.size_bytes = 2 * p.blocks;
    p.data_bytes = p.real_blocks << p.block_bits;
    return nullptr;
}

// A distance-to-zero table's maps from stored values to distances (four, one per result, of bytes
// or of 16-bit numbers). Fathom reads entry (map start + 1 + value) of them with no check.
struct DtzMaps {
    size_t at[4] = {};  // Fathom's index of each map: its offset from the first map, plus one
    unsigned elem = 1;  // bytes an entry
    unsigned length[4] = {};
};

std::string number(uint64_t n) { return std::to_string(n); }

std::string check_table(const Bytes& f, Kind kind, const Material& m) {
    const std::string short_header = "it is cut short inside its header (" + number(f.size) + " bytes)";
    const std::string damaged = "its header is damaged";
    const std::string wrong_pieces = "its header holds other pieces than its name says";
    // The magic number, then the byte of the number of pieces, pawns and sides to move.
    if (!f.has(0, 5) || f.u32(0) != (kind == Kind::Wdl ? WdlMagic : DtzMagic))
        return kind == Kind::Wdl ? "it does not begin as a Syzygy WDL table does"
                                 : "it does not begin as a Syzygy DTZ table does";
    const unsigned expected_layout =
        static_cast<unsigned>(m.pieces) << 4 | (m.pawns ? 2 : 0) | (m.symmetric ? 0 : 1);
    if (f.u8(4) != expected_layout) return wrong_pieces;

    // Each sub-table's pieces and the number of positions they make.
    const bool split = kind == Kind::Wdl && !m.symmetric;  // a table for each side to move
    const int sides = split ? 2 : 1;
    const int tables = m.pawns ? 4 : 1;
    const bool more_pawns = m.pawns && m.other_pawns > 0;
    size_t at = 5;
    uint64_t positions[4][2] = {};
    for (int t = 0; t < tables; ++t) {
        if (!f.has(at, static_cast<size_t>(m.pieces) + 1 + more_pawns)) return short_header;
        for (int side = 0; side < sides; ++side) {
            if (!pieces_match(f, at, 4 * side, m, more_pawns)) return wrong_pieces;
            if (!count_positions(f, at, 4 * side, t, m, more_pawns, positions[t][side])) return damaged;
        }
        at += static_cast<size_t>(m.pieces) + 1 + more_pawns;
    }
    at += at & 1;

    // The compression parameters of each table.
    Pairs pairs[4][2];
    for (int t = 0; t < tables; ++t)
        for (int side = 0; side < sides; ++side)
            if (const char* fault = read_pairs(f, at, positions[t][side], kind, pairs[t][side]))
                return fault == Short ? short_header : damaged;

    // A distance-to-zero table's maps, where its flags say it has them.
    if (kind == Kind::Dtz) {
        const size_t maps_start = at;
        for (int t = 0; t < tables; ++t) {
            const unsigned flags = pairs[t][0].flags;
            if (!(flags & 2)) continue;
            DtzMaps maps;
            maps.elem = flags & 16 ? 2 : 1;
            if (maps.elem == 2) at += at & 1;
            for (int i = 0; i < 4; ++i) {
                if (!f.has(at, maps.elem)) return short_header;
                maps.at[i] = at + 1 - maps_start;
                if (maps.at[i] > UINT16_MAX) return damaged;  // Fathom keeps it in 16 bits
                maps.length[i] = maps.elem == 2 ? f.u16(at) : f.u8(at);
                at += maps.elem + static_cast<size_t>(maps.elem) * maps.length[i];
            }
            // Fathom's read for the largest stored value must stay inside the file.
            if (!pairs[t][0].constant)
                for (int i = 0; i < 4; ++i)
                    if (!f.has(maps_start, maps.elem * (maps.at[i] + pairs[t][0].largest_leaf + 1)))
                        return damaged;
        }
        if (!f.has(at, 0)) return short_header;
        at += at & 1;
    }

    // The index tables, the block size tables and the blocks: the file's size follows.
    uint64_t end = at;
    for (int t = 0; t < tables; ++t)
        for (int side = 0; side < sides; ++side) {
            pairs[t][side].index_at = end;
            end += pairs[t][side].index_bytes;
        }
    for (int t = 0; t < tables; ++t)
        for (int side = 0; side < sides; ++side) {
            pairs[t][side].size_at = end;
            end += pairs[t][side].size_bytes;
        }
    for (int t = 0; t < tables; ++t)
        for (int side = 0; side < sides; ++side) {
            end = (end + BlockAlignment - 1) / BlockAlignment * BlockAlignment;
            end += pairs[t][side].data_bytes;
            if (end > (uint64_t{1} << 48)) return damaged;  // no sum of sizes wraps around
        }
    const uint64_t expected_size = (end + BlockAlignment - 1) / BlockAlignment * BlockAlignment + TailBytes;
    if (f.size != expected_size) {
        if (f.size < expected_size)
            return "it is cut short: " + number(f.size) + " bytes where its header says " +
                   number(expected_size);
        return "it is " + number(f.size) + " bytes long where its header says " + number(expected_size);
    }

    // The index: each entry gives the block holding the position in the middle of its stretch,
    // and the position's place in that block; Fathom walks from there to the block it wants and
    // reads it. The first, middle and last entries of each table must point into its blocks, in
    // order: enough to tell a real index from other bytes, and cheap whatever the table's size (every
    // entry would read a large table's block sizes nearly whole). The last stretch's middle may lie
    // past the table's end, in the padding blocks that follow it.
    for (int t = 0; t < tables; ++t)
        for (int side = 0; side < sides; ++side) {
            const Pairs& p = pairs[t][side];
            if (p.constant) continue;
            const uint64_t entries = p.index_bytes / 6;
            uint64_t previous = 0;
            for (const uint64_t e : {uint64_t{0}, entries / 2, entries - 1}) {
                const uint64_t block = f.u32(p.index_at + 6 * e);
                const unsigned place = f.u16(p.index_at + 6 * e + 4);
                const uint64_t blocks = e + 1 == entries ? p.blocks : p.real_blocks;
                if (block >= blocks || block < previous || place > f.u16(p.size_at + 2 * block))
                    return "its index points outside its data";
                previous = block;
            }
        }
    return "";
}

}  // namespace

int syzygy_name_pieces(const std::string& file_name) {
    Kind kind;
    Material m;
    return read_name(file_name, kind, m) ? m.pieces : 0;
}

std::string syzygy_table_fault(const std::string& file_name, const unsigned char* data, size_t size) {
    Kind kind;
    Material m;
    if (!read_name(file_name, kind, m)) return "its name is not that of a Syzygy table";
    if (size == 0) return "it is empty";
    return check_table(Bytes{data, size}, kind, m);
}

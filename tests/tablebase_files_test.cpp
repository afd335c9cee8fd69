// The checks a Syzygy table file passes before the probing library may read it: every committed
// table passes; a table copied under another table's name, a file cut short or padded, a real header
// with random bytes after it and a header whose decoding tree loops are refused, each with its
// reason. The bad files are made here from the committed fixtures. No library is needed: these run
// in a build without Fathom too.
#include "search/tablebase_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/syzygy_scratch.h"

namespace {

const std::vector<std::string> Fixtures = {"KPvK.rtbw", "KPvK.rtbz", "KQvK.rtbw",
                                           "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"};
const std::string WrongPieces = "its header holds other pieces than its name says";

std::string fault_of(const std::string& name, const std::string& bytes) {
    return syzygy_table_fault(name, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST(TableNames, OnlyTheNamesFathomLooksForCount) {
    EXPECT_EQ(syzygy_name_pieces("KQvK.rtbw"), 3);
    EXPECT_EQ(syzygy_name_pieces("KQvKR.rtbz"), 4);
    EXPECT_EQ(syzygy_name_pieces("KRvKR.rtbw"), 4);  // both sides alike
    EXPECT_EQ(syzygy_name_pieces("KPvKP.rtbw"), 4);
    EXPECT_EQ(syzygy_name_pieces("KQRBvKNP.rtbw"), 7);
    EXPECT_EQ(syzygy_name_pieces("KQQQQQvK.rtbw"), 7);
    EXPECT_EQ(syzygy_name_pieces("KQQQQQQvK.rtbw"), 0);  // eight pieces
    EXPECT_EQ(syzygy_name_pieces("KvK.rtbw"), 0);
    EXPECT_EQ(syzygy_name_pieces("KRvKQ.rtbw"), 0);  // the stronger side comes first
    EXPECT_EQ(syzygy_name_pieces("KvKQ.rtbw"), 0);   // and so does the side with more pieces
    EXPECT_EQ(syzygy_name_pieces("KRQvK.rtbw"), 0);  // the queen before the rook
    EXPECT_EQ(syzygy_name_pieces("KQvK.rtbm"), 0);   // distance-to-mate tables are not read
    EXPECT_EQ(syzygy_name_pieces("KQvK"), 0);
    EXPECT_EQ(syzygy_name_pieces("kqvk.rtbw"), 0);
    EXPECT_EQ(syzygy_name_pieces("KQKvK.rtbw"), 0);
    EXPECT_EQ(syzygy_name_pieces("KQvKvK.rtbw"), 0);
    EXPECT_EQ(syzygy_name_pieces("QKvK.rtbw"), 0);
    EXPECT_EQ(syzygy_name_pieces(".rtbw"), 0);
}

TEST(TableFiles, EveryCommittedTablePasses) {
    for (const std::string& name : Fixtures) {
        EXPECT_EQ(fault_of(name, syzygy_fixture(name)), "") << name;
        EXPECT_EQ(syzygy_file_fault(std::string(SYZYGY_FIXTURES) + "/" + name), "") << name;
    }
}

TEST(TableFiles, ACopyUnderAnotherTablesNameIsRefused) {
    // The fault that made the first probe abort the engine: KRvK's table under the name KQvK.rtbw.
    EXPECT_EQ(fault_of("KQvK.rtbw", syzygy_fixture("KRvK.rtbw")), WrongPieces);
    for (const std::string& from : Fixtures)
        for (const std::string& as : Fixtures) {
            if (from == as) continue;
            const bool same_kind = from.back() == as.back();
            const std::string expected = same_kind          ? WrongPieces
                                         : as.back() == 'w' ? "it does not begin as a Syzygy WDL table does"
                                                            : "it does not begin as a Syzygy DTZ table does";
            EXPECT_EQ(fault_of(as, syzygy_fixture(from)), expected) << from << " as " << as;
        }
    // A table of four pieces under a name of three, and the other way round.
    const std::string four = syzygy_fixture("KRvK.rtbw");
    EXPECT_EQ(fault_of("KRvKR.rtbw", four), WrongPieces);
    EXPECT_EQ(fault_of("KRRvK.rtbw", four), WrongPieces);
}

TEST(TableFiles, AFileCutShortIsRefusedAtEveryLength) {
    for (const std::string& name : Fixtures) {
        const std::string whole = syzygy_fixture(name);
        for (size_t length = 0; length < whole.size(); ++length)
            EXPECT_NE(fault_of(name, whole.substr(0, length)), "") << name << " cut to " << length;
        EXPECT_EQ(fault_of(name, ""), "it is empty");
        const std::string size = std::to_string(whole.size());
        const size_t tail = whole.size() - 16;  // what Fathom calls an incomplete file
        EXPECT_EQ(fault_of(name, whole.substr(0, tail)),
                  "it is cut short: " + std::to_string(tail) + " bytes where its header says " + size)
            << name;
        EXPECT_EQ(fault_of(name, whole + std::string(64, '\0')),
                  "it is " + std::to_string(whole.size() + 64) + " bytes long where its header says " + size)
            << name;
    }
    EXPECT_EQ(fault_of("KRvK.rtbz", syzygy_fixture("KRvK.rtbz").substr(0, 100)),
              "it is cut short inside its header (100 bytes)");
}

TEST(TableFiles, ARealHeaderWithRandomBytesAfterItIsRefused) {
    // Of the same size, so that only what the bytes say can tell; and of other sizes.
    for (const std::string& name : Fixtures) {
        const std::string whole = syzygy_fixture(name);
        for (unsigned seed = 1; seed <= 200; ++seed) {
            const size_t size = seed % 2 == 0 ? whole.size() : 64 + seed * 37 % (3 * whole.size());
            EXPECT_NE(fault_of(name, syzygy_random_body(whole, seed, size)), "") << name << " seed " << seed;
        }
    }
}

TEST(TableFiles, ADecodingTreeThatLoopsIsRefused) {
    // KQvK.rtbw: the table of white to move holds one value (bytes 10 and 11); black's, from byte
    // 12, has 24 symbols from byte 40, three bytes each, a symbol naming the two it pairs in 12 bits
    // each. One made to name itself: Fathom's set-up recursed until the stack overflowed.
    std::string bytes = syzygy_fixture("KQvK.rtbw");
    ASSERT_EQ(static_cast<unsigned char>(bytes[38]), 24);  // the number of symbols
    constexpr unsigned Symbols = 40, Last = 23;
    bytes[Symbols + 3 * Last] = static_cast<char>(Last & 0xff);
    bytes[Symbols + 3 * Last + 1] = static_cast<char>((Last >> 8) | (Last & 0x0f) << 4);
    bytes[Symbols + 3 * Last + 2] = static_cast<char>(Last >> 4);
    EXPECT_EQ(fault_of("KQvK.rtbw", bytes), "its header is damaged");
}

TEST(TableFiles, AnyByteOfAHeaderChangedIsReadWithinTheFile) {
    // Whatever a header holds, the checks read no byte outside the file (the sanitizer build tells).
    // What the start says, the magic number and the layout byte, is never let through changed.
    for (const std::string& name : Fixtures) {
        const std::string whole = syzygy_fixture(name);
        for (size_t at = 0; at < std::min<size_t>(whole.size(), 1024); ++at)
            for (unsigned value : {0x00u, 0xffu, static_cast<unsigned char>(whole[at]) ^ 0x5au}) {
                std::string bytes = whole;
                bytes[at] = static_cast<char>(value);
                const std::string fault = fault_of(name, bytes);
                if (at < 5 && bytes != whole) {
                    EXPECT_NE(fault, "") << name << " byte " << at;
                }
            }
    }
}

TEST(TableFiles, WhatIsNoReadableFileIsRefused) {
    SyzygyScratch scratch;
    EXPECT_EQ(syzygy_file_fault(scratch.path() + "/KQvK.rtbw"), "it cannot be read");
    std::filesystem::create_directory(scratch.path() + "/KQvK.rtbw");
    EXPECT_EQ(syzygy_file_fault(scratch.path() + "/KQvK.rtbw"), "it is not a file");
    EXPECT_EQ(syzygy_file_fault(scratch.write("KRvK.rtbw", "")), "it is empty");
    EXPECT_EQ(syzygy_file_fault(scratch.write("KRvK.txt", syzygy_fixture("KRvK.rtbw"))),
              "its name is not that of a Syzygy table");
    EXPECT_TRUE(starts_with(syzygy_file_fault(scratch.write("KQvK.rtbz", syzygy_fixture("KRvK.rtbz"))),
                            "its header"));
}

}  // namespace

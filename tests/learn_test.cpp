// The learned-position table: recording rule, probe depth, file format, damaged and missing files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "book/book.h"
#include "driver/driver.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/tt.h"
#include "search/search_thread.h"
#include "support/book_scratch.h"
#include "support/record.h"

namespace {

void clear_learn_table() {
    for (int i = 0; i < LEARN_ENTRIES; ++i) {
        rec.learn->learn_key[i] = 0;
        rec.learn->learn_score[i] = rec.learn->learn_from[i] = rec.learn->learn_to[i] =
            rec.learn->learn_depth[i] = 0;
    }
}

// Writes one entry the way a recording would have left it.
void put_entry(int i, int64_t key, int score, int from, int to, int depth) {
    rec.learn->learn_key[i] = key;
    rec.learn->learn_score[i] = score;
    rec.learn->learn_from[i] = from;
    rec.learn->learn_to[i] = to;
    rec.learn->learn_depth[i] = depth;
}

// Text of `entries` empty learn-file entries: five lines of 0 each.
std::string empty_file_lines(int entries) {
    std::string text;
    for (int i = 0; i < entries; ++i) text += "0\n0\n0\n0\n0\n";
    return text;
}

// Names of the temporary files in the working directory (those starting "learn.w.new"), sorted.
std::vector<std::string> temporary_files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("learn.w.new", 0) == 0)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Limits the size of files this process writes while it exists; writing past it fails (EFBIG).
class FileSizeLimit {
   public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }

   private:
    rlimit saved_{};
    void (*old_handler_)(int);
};

class LearnTest : public ::testing::Test {
   protected:
    void SetUp() override {
        book_enter_scratch_dir();
        clear_learn_table();
        rec.engine_colour = 0;
        rec.search_aborted = SearchAborted::Running;
        rec.move_number = 1;
        rec.last_book_move_number = 0;
    }
    void TearDown() override {
        book_leave_scratch_dir();
        clear_learn_table();
        rec.set_learning(true);
    }
};

TEST_F(LearnTest, SavedFileHasTheExactFormatAndLoadsBack) {
    put_entry(0, 8192, 15, 35, 55, 4);        // index 0: low 13 bits of 8192 are 0
    put_entry(1, -8191, -9000, 129, 129, 7);  // bit 31 set: written and read back negative
    put_entry(8191, INT32_MAX, 9000, 21, 98, 60);
    rec.save_learn_table(rec.engine_colour);

    std::string expected = "8192\n15\n35\n55\n4\n-8191\n-9000\n129\n129\n7\n" + empty_file_lines(8189) +
                           "2147483647\n9000\n21\n98\n60\n";
    EXPECT_EQ(book_read_file("learn.w"), expected);
    EXPECT_FALSE(book_file_exists("learn.w.new"));
    EXPECT_FALSE(book_file_exists("learn.b"));

    clear_learn_table();
    rec.load_learn_table(rec.engine_colour);
    EXPECT_EQ(rec.learn->learn_key[1], -8191);
    EXPECT_EQ(rec.learn->learn_score[1], -9000);
    EXPECT_EQ(rec.learn->learn_from[1], 129);
    EXPECT_EQ(rec.learn->learn_depth[8191], 60);
    EXPECT_EQ(rec.learn->learn_key[8191], INT32_MAX);
    rec.save_learn_table(rec.engine_colour);
    EXPECT_EQ(book_read_file("learn.w"), expected);  // a round trip changes nothing

    // The other colour has its own file.
    rec.engine_colour = 1;
    clear_learn_table();
    rec.save_learn_table(rec.engine_colour);
    EXPECT_EQ(book_read_file("learn.b"), empty_file_lines(8192));
    EXPECT_EQ(book_read_file("learn.w"), expected);
}

TEST_F(LearnTest, MissingFileIsReportedAndLeavesTheTable) {
    put_entry(3, 3, 100, 35, 55, 9);
    testing::internal::CaptureStderr();
    rec.load_learn_table(rec.engine_colour);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Couldn't read learn file\n");
    EXPECT_EQ(rec.learn->learn_score[3], 100);
    EXPECT_EQ(rec.learn->learn_depth[3], 9);
}

TEST_F(LearnTest, UnwritableFileIsReportedAndTheOldFileSurvives) {
    book_write_file("learn.w", "old\n");
    put_entry(0, 0, 1, 0, 0, 5);
    // A new file that cannot be written whole: a file size limit (which root obeys too) stops it.
    {
        const FileSizeLimit limit(64);
        testing::internal::CaptureStderr();
        rec.save_learn_table(rec.engine_colour);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Couldn't write learn file\n");
    }
    EXPECT_EQ(book_read_file("learn.w"), "old\n");
    EXPECT_EQ(temporary_files(), std::vector<std::string>{});

    // A directory in the file's own place: the new file is written but cannot replace it.
    ASSERT_EQ(std::remove("learn.w"), 0);
    ASSERT_EQ(mkdir("learn.w", 0755), 0);
    ASSERT_EQ(mkdir("learn.w/x", 0755), 0);
    testing::internal::CaptureStderr();
    rec.save_learn_table(rec.engine_colour);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Couldn't write learn file\n");
    EXPECT_EQ(temporary_files(), std::vector<std::string>{});
}

TEST_F(LearnTest, EachProcessWritesThroughATemporaryFileOfItsOwn) {
    // Names another copy may be writing under: the old fixed name (here a directory, so nothing
    // can be written there) and this process's own name, left behind by a dead process.
    ASSERT_EQ(mkdir("learn.w.new", 0755), 0);
    const std::string stale = "learn.w.new." + std::to_string(getpid());
    book_write_file(stale.c_str(), "another copy's half-written file");
    put_entry(7, 7, 40, 35, 55, 6);
    testing::internal::CaptureStderr();
    rec.save_learn_table(rec.engine_colour);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(book_read_file("learn.w"), empty_file_lines(7) + "7\n40\n35\n55\n6\n" + empty_file_lines(8184));
    EXPECT_EQ(book_read_file(stale.c_str()), "another copy's half-written file");
    EXPECT_EQ(temporary_files(), (std::vector<std::string>{"learn.w.new", stale}));
}

TEST_F(LearnTest, SaveKeepsWhatAnotherCopyWroteSinceAndAddsItsOwn) {
    // This copy reads a file with entries 1 and 2.
    const std::string entry1 = "1\n10\n35\n55\n4\n", entry2 = "2\n20\n36\n56\n5\n";
    book_write_file("learn.w", empty_file_lines(1) + entry1 + entry2 + empty_file_lines(8189));
    rec.load_learn_table(rec.engine_colour);
    // Meanwhile another copy learns entry 3 and replaces entries 1 and 2.
    const std::string theirs1 = "8193\n-11\n37\n57\n6\n", theirs2 = "8194\n22\n38\n58\n7\n",
                      theirs3 = "3\n30\n39\n59\n8\n";
    book_write_file("learn.w", empty_file_lines(1) + theirs1 + theirs2 + theirs3 + empty_file_lines(8188));
    // This copy learns entries 2 and 4: its own replace the file's, the others take the file's.
    put_entry(2, 16386, 25, 44, 64, 9);
    put_entry(4, 4, -40, 45, 65, 10);
    rec.save_learn_table(rec.engine_colour);
    const std::string merged = empty_file_lines(1) + theirs1 + "16386\n25\n44\n64\n9\n" + theirs3 +
                               "4\n-40\n45\n65\n10\n" + empty_file_lines(8187);
    EXPECT_EQ(book_read_file("learn.w"), merged);
    // The table holds the merge too, and the next save has nothing of its own left to add.
    EXPECT_EQ(rec.learn->learn_key[1], 8193);
    EXPECT_EQ(rec.learn->learn_depth[3], 8);
    book_write_file("learn.w", empty_file_lines(8192));
    rec.save_learn_table(rec.engine_colour);
    EXPECT_EQ(book_read_file("learn.w"), empty_file_lines(8192));
}

TEST_F(LearnTest, SaveWaitsForTheFolderLock) {
    put_entry(5, 5, 50, 35, 55, 6);
    // Another copy holds the lock (a lock taken through another open of the folder excludes this
    // process's own save as it would another process's).
    const int held = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::thread saver([] { rec.save_learn_table(rec.engine_colour); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(book_file_exists("learn.w"));
    close(held);
    saver.join();
    EXPECT_EQ(book_read_file("learn.w"), empty_file_lines(5) + "5\n50\n35\n55\n6\n" + empty_file_lines(8186));
}

TEST_F(LearnTest, FileCutShortLeavesTheRestEmpty) {
    // Two whole entries and the key and score of a third.
    book_write_file("learn.w", "8192\n15\n35\n55\n4\n1\n20\n36\n56\n6\n2\n30");
    for (int i = 0; i < LEARN_ENTRIES; ++i) put_entry(i, i, 77, 1, 2, 3);
    rec.load_learn_table(rec.engine_colour);
    EXPECT_EQ(rec.learn->learn_key[0], 8192);
    EXPECT_EQ(rec.learn->learn_depth[1], 6);
    EXPECT_EQ(rec.learn->learn_key[2], 2);
    EXPECT_EQ(rec.learn->learn_score[2], 30);
    EXPECT_EQ(rec.learn->learn_from[2], 0);
    EXPECT_EQ(rec.learn->learn_depth[2], 0);
    for (int i = 3; i < LEARN_ENTRIES; ++i) {
        ASSERT_EQ(rec.learn->learn_key[i], 0) << i;
        ASSERT_EQ(rec.learn->learn_score[i], 0) << i;
        ASSERT_EQ(rec.learn->learn_depth[i], 0) << i;
    }
}

TEST_F(LearnTest, MalformedAndOutOfRangeFieldsAreRead) {
    // Entry 0: lenient numbers. Entry 1: score beyond any recorded result. Entry 2: a key that is
    // no 32-bit number. Entry 3: a depth too large for its field. Entry 4: sound, after a long line.
    book_write_file("learn.w",
                    " +12abc\n-40x\nfoo\n\n5\n"
                    "1\n99999999999\n35\n55\n4\n"
                    "4294967298\n10\n35\n55\n4\n"
                    "3\n10\n35\n55\n99999999999999999999999\n"
                    "4" +
                        std::string(4000, 'x') + "\n11\n22\n33\n5\n");
    rec.load_learn_table(rec.engine_colour);
    EXPECT_EQ(rec.learn->learn_key[0], 12);
    EXPECT_EQ(rec.learn->learn_score[0], -40);
    EXPECT_EQ(rec.learn->learn_from[0], 0);
    EXPECT_EQ(rec.learn->learn_to[0], 0);
    EXPECT_EQ(rec.learn->learn_depth[0], 5);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(rec.learn->learn_key[i], 0) << i;
        EXPECT_EQ(rec.learn->learn_score[i], 0) << i;
        EXPECT_EQ(rec.learn->learn_depth[i], 0) << i;
    }
    // A long line is cut and the rest of it dropped: the fields after it stay in step.
    EXPECT_EQ(rec.learn->learn_key[4], 4);
    EXPECT_EQ(rec.learn->learn_score[4], 11);
    EXPECT_EQ(rec.learn->learn_to[4], 33);
    EXPECT_EQ(rec.learn->learn_depth[4], 5);
}

// Root position key with bit 31 set in its low half: index 0x1234, stored as a negative number.
constexpr uint64_t ROOT_KEY = 0xABCDEF0180001234ull;
constexpr int ROOT_INDEX = 0x1234;
constexpr int64_t ROOT_FILE_KEY = static_cast<int32_t>(0x80001234u);

TEST_F(LearnTest, RecordingFollowsTheRootRule) {
    struct Case {
        int aborted, depth, score;
        bool recorded;
    } cases[] = {
        {0, 4, 100, true},   {1, 4, 100, false},   {2, 8, 100, false},   {0, 3, 100, false},
        {0, 10, 9000, true}, {0, 10, -9000, true}, {0, 10, 9001, false}, {0, 10, -9001, false},
    };
    for (const Case& c : cases) {
        clear_learn_table();
        rec.hash_key = ROOT_KEY;
        rec.ply = 1;
        rec.iteration_depth = c.depth;
        rec.search_aborted = c.aborted != 0 ? SearchAborted::Stop : SearchAborted::Running;
        rec.killer1_from[1] = 35;
        rec.killer1_to[1] = 55;
        rec.record_learned_position(c.score);
        if (!c.recorded) {
            EXPECT_EQ(rec.learn->learn_key[ROOT_INDEX], 0) << c.depth << " " << c.score;
            continue;
        }
        EXPECT_EQ(rec.learn->learn_key[ROOT_INDEX], ROOT_FILE_KEY);
        EXPECT_LT(rec.learn->learn_key[ROOT_INDEX], 0);
        EXPECT_EQ(rec.learn->learn_score[ROOT_INDEX], c.score);
        EXPECT_EQ(rec.learn->learn_depth[ROOT_INDEX], c.depth - 1);
        EXPECT_EQ(rec.learn->learn_from[ROOT_INDEX], 35);
        EXPECT_EQ(rec.learn->learn_to[ROOT_INDEX], 55);
    }
    rec.search_aborted = SearchAborted::Running;
}

TEST_F(LearnTest, RecordingWithoutBestMoveKeepsTheOldMoveAndSharedIndexesAreReplaced) {
    put_entry(ROOT_INDEX, 5, 1, 44, 64, 2);
    rec.hash_key = ROOT_KEY;
    rec.ply = 1;
    rec.iteration_depth = 6;
    rec.killer1_from[1] = 0;
    rec.killer1_to[1] = 0;
    rec.record_learned_position(-25);
    EXPECT_EQ(rec.learn->learn_key[ROOT_INDEX], ROOT_FILE_KEY);
    EXPECT_EQ(rec.learn->learn_score[ROOT_INDEX], -25);
    EXPECT_EQ(rec.learn->learn_from[ROOT_INDEX], 44);
    EXPECT_EQ(rec.learn->learn_to[ROOT_INDEX], 64);

    // Another root whose key agrees in the low 13 bits takes the entry over.
    rec.hash_key = 0x0000000000003234ull;
    rec.killer1_from[1] = 36;
    rec.killer1_to[1] = 46;
    rec.record_learned_position(70);
    EXPECT_EQ(rec.learn->learn_key[ROOT_INDEX], 0x3234);
    EXPECT_EQ(rec.learn->learn_score[ROOT_INDEX], 70);
    EXPECT_EQ(rec.learn->learn_from[ROOT_INDEX], 36);
}

TEST_F(LearnTest, EntryAnswersProbesNeedingItsDepthOrLess) {
    rec.hash_key = ROOT_KEY;
    rec.ply = 1;
    rec.iteration_depth = 6;  // recorded depth 5
    rec.killer1_from[1] = 35;
    rec.killer1_to[1] = 55;
    rec.record_learned_position(42);

    struct Case {
        int ply, iteration_depth, found;
    } cases[] = {{1, 6, 1}, {3, 8, 1}, {4, 6, 1}, {1, 7, 0}, {2, 8, 0}};
    for (const Case& c : cases) {
        rec.ply = c.ply;
        rec.iteration_depth = c.iteration_depth;
        int score = 0, from = 0, to = 0;
        EXPECT_EQ(rec.learn_probe(score, from, to), c.found) << c.ply << "/" << c.iteration_depth;
        if (c.found) {
            EXPECT_EQ(score, 42);
            EXPECT_EQ(from, 35);
            EXPECT_EQ(to, 55);
        }
    }
    // Same index, other key: not found.
    rec.hash_key = 0x0000000000003234ull;
    rec.ply = 1;
    rec.iteration_depth = 2;
    int score = 0, from = 0, to = 0;
    EXPECT_EQ(rec.learn_probe(score, from, to), 0);
}

TEST_F(LearnTest, SavedOnlyInTheOpeningPhase) {
    struct Case {
        int move_number, last_book, saved;
    } cases[] = {{1, 0, 1}, {31, 0, 1}, {32, 0, 0}, {40, 9, 1}, {41, 9, 0}};
    for (const Case& c : cases) {
        std::remove("learn.w");
        rec.move_number = c.move_number;
        rec.last_book_move_number = c.last_book;
        rec.maybe_save_learn_table(rec.engine_colour, rec.move_number);
        EXPECT_EQ(book_file_exists("learn.w"), c.saved != 0) << c.move_number << " " << c.last_book;
    }
}

TEST_F(LearnTest, LearningOffReadsWritesAndRecordsNothing) {
    book_write_file("learn.w", "9\n90\n35\n55\n6\n");
    rec.load_learn_table(rec.engine_colour);
    ASSERT_EQ(rec.learn->learn_key[0], 9);
    rec.set_learning(false);
    EXPECT_EQ(rec.learn->learn_key[0], 0);  // what was read before is forgotten
    book_write_file("learn.b", "1\n2\n3\n4\n5\n");
    rec.hash_key = ROOT_KEY;
    rec.ply = 1;
    rec.iteration_depth = 8;
    rec.killer1_from[1] = 35;
    for (int colour : {0, 1}) {
        rec.engine_colour = colour;
        testing::internal::CaptureStderr();
        rec.load_learn_table(rec.engine_colour);
        rec.record_learned_position(12);
        rec.save_learn_table(rec.engine_colour);
        rec.maybe_save_learn_table(rec.engine_colour, rec.move_number);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << colour;
        for (int i = 0; i < LEARN_ENTRIES; ++i) ASSERT_EQ(rec.learn->learn_key[i], 0) << i;
    }
    EXPECT_EQ(book_read_file("learn.w"), "9\n90\n35\n55\n6\n");
    EXPECT_EQ(book_read_file("learn.b"), "1\n2\n3\n4\n5\n");
    // On again: what it learns now joins the file; the entries emptied when it went off are not
    // taken for learning that would wipe the file's.
    rec.set_learning(true);
    rec.engine_colour = 0;
    rec.record_learned_position(12);
    EXPECT_EQ(rec.learn->learn_score[ROOT_INDEX], 12);
    rec.save_learn_table(rec.engine_colour);
    rec.load_learn_table(rec.engine_colour);
    EXPECT_EQ(rec.learn->learn_key[0], 9);
    EXPECT_EQ(rec.learn->learn_score[ROOT_INDEX], 12);
}

}  // namespace

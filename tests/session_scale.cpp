// Many copies of the engine at once, as distributed testers and tournament managers run it: copies
// sharing one working folder keep every copy's learned positions in well-formed files, and the
// Learn option keeps a copy away from the files altogether.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "position/learn_table.h"
#include "support/control_match.h"
#include "support/record.h"
#include "support/session_runner.h"

namespace {

namespace fs = std::filesystem;

constexpr int COPIES = 8;
constexpr const char* GO = "go depth 8";

// One learn-file record: key, score, from, to, depth.
using Record = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t>;

// The records of a learn file, after checking that it is well formed: 8192 records of five lines,
// each a decimal number. Fails the test (and returns what it read) otherwise.
std::vector<Record> read_learn_file(const std::string& path) {
    std::ifstream in(path);
    std::vector<int64_t> fields;
    for (std::string line; std::getline(in, line);) {
        const size_t sign = line.rfind('-', 0) == 0 ? 1 : 0;
        const bool number = line.size() > sign && line.size() <= sign + 10 &&
                            line.find_first_not_of("0123456789", sign) == std::string::npos;
        EXPECT_TRUE(number) << path << " line " << fields.size() + 1 << ": " << line;
        fields.push_back(number ? std::stoll(line) : 0);
    }
    EXPECT_EQ(fields.size(), 5u * LEARN_ENTRIES) << path;
    fields.resize(5 * LEARN_ENTRIES);
    std::vector<Record> records;
    for (int i = 0; i < LEARN_ENTRIES; ++i)
        records.emplace_back(fields[5 * i], fields[5 * i + 1], fields[5 * i + 2], fields[5 * i + 3],
                             fields[5 * i + 4]);
    return records;
}

// What copy `c` searches: after a different double step of white, each double step of black
// (white to move: learn.w), then its own double step alone (black to move: learn.b). No position
// can arise in another's search, since pawns never go back, so each copy searches alike whatever
// the others learned, and every search records one position of its own.
std::vector<std::string> positions_of(int c) {
    const std::string files = "abcdefgh";
    const std::string white = std::string(1, files[c]) + "2" + files[c] + "4";
    std::vector<std::string> positions;
    for (char f : files) positions.push_back("position startpos moves " + white + " " + f + "7" + f + "5");
    positions.push_back("position startpos moves " + white);
    return positions;
}

// Runs the copies at once, copy c in dirs[c], each searching its positions in step with the others
// so that their saves meet; a new game before each search reads the learn file again.
void play_copies(const std::vector<std::string>& dirs) {
    // Empty learn files to start from: a colour whose file is missing would save the table of the
    // other colour's searches into it.
    std::string empty;
    for (int i = 0; i < 5 * LEARN_ENTRIES; ++i) empty += "0\n";
    for (const std::string& dir : dirs)
        for (const char* name : {"/learn.w", "/learn.b"}) std::ofstream(dir + name) << empty;
    std::vector<EngineProcess> copies(dirs.size());
    for (size_t c = 0; c < dirs.size(); ++c) {
        ASSERT_TRUE(start_engine(copies[c], ENGINE_SMALL_PATH, dirs[c]));
        send_line(copies[c], "uci");
    }
    const size_t searches = positions_of(0).size();
    for (size_t s = 0; s < searches; ++s) {
        for (size_t c = 0; c < copies.size(); ++c) {
            send_line(copies[c], "ucinewgame");
            send_line(copies[c], positions_of(static_cast<int>(c))[s]);
            send_line(copies[c], GO);
        }
        for (EngineProcess& copy : copies)
            ASSERT_FALSE(wait_for_line(copy, {"bestmove"}, 120).empty()) << copy.out;
    }
    for (EngineProcess& copy : copies) {
        send_line(copy, "quit");
        EXPECT_EQ(stop_engine(copy), 0);
    }
}

TEST(ScaleSession, EightCopiesInOneFolderKeepEveryCopysLearnedPositions) {
    // Each copy alone in a folder of its own: what it learns.
    std::vector<std::string> alone;
    for (int c = 0; c < COPIES; ++c) alone.push_back(make_scratch_dir());
    play_copies(alone);
    // The eight at once in one folder.
    const std::string shared = make_scratch_dir();
    play_copies(std::vector<std::string>(COPIES, shared));

    for (const char* name : {"learn.w", "learn.b"}) {
        // Every slot of the shared file holds the record of a copy that learned that slot (when two
        // did, the one that saved last), and every slot only one copy learned holds its record.
        std::map<int, std::set<Record>> learned;  // slot -> the records the copies learned there
        for (const std::string& dir : alone) {
            const std::vector<Record> records = read_learn_file(dir + "/" + name);
            for (int i = 0; i < LEARN_ENTRIES; ++i)
                if (records[i] != Record{}) learned[i].insert(records[i]);
        }
        const int expected_slots = std::string(name) == "learn.w" ? COPIES * COPIES : COPIES;
        int claims = 0;
        for (const auto& [slot, records] : learned) claims += static_cast<int>(records.size());
        EXPECT_EQ(claims, expected_slots) << name << ": one record per search";

        const std::vector<Record> together = read_learn_file(shared + "/" + name);
        int kept = 0;
        for (int i = 0; i < LEARN_ENTRIES; ++i) {
            const auto it = learned.find(i);
            if (it == learned.end()) {
                EXPECT_EQ(together[i], Record{}) << name << " slot " << i << " learned by no copy";
                continue;
            }
            EXPECT_TRUE(it->second.count(together[i])) << name << " slot " << i;
            kept += it->second.count(together[i]) ? 1 : 0;
        }
        EXPECT_EQ(kept, static_cast<int>(learned.size())) << name;
    }
    // Nothing else is left in the folder: every temporary file was renamed into place.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(shared)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"learn.w", "learn.b"}));

    for (const std::string& dir : alone) fs::remove_all(dir);
    fs::remove_all(shared);
}

TEST(ScaleSession, LearnOptionOffReadsAndWritesNoLearnFile) {
    struct Case {
        const char* protocol;
        std::vector<std::string> off;  // the lines that switch learning off
        std::vector<std::string> search;
        std::string done;  // what the engine says after the search
    } cases[] = {
        {"UCI",
         {"uci", "setoption name Learn value false"},
         {"ucinewgame", "position startpos", GO},
         "bestmove"},
        {"xboard", {"xboard", "protover 2", "option Learn=0"}, {"new", "sd 6", "go"}, "move "},
    };
    for (const Case& c : cases) {
        for (const bool off : {false, true}) {
            std::vector<SessionStep> steps;
            for (const std::string& line :
                 off ? c.off : std::vector<std::string>(c.off.begin(), c.off.end() - 1))
                steps.push_back({"", line});
            for (const std::string& line : c.search) steps.push_back({"", line});
            steps.push_back({c.done, "quit"});
            SessionOptions options;
            options.timeout_seconds = 120;
            const std::string planted = "5\n6\n35\n55\n4\n";
            options.files = {{"learn.w", planted}, {"learn.b", planted}};
            const SessionResult r = run_session(steps, options);
            ASSERT_FALSE(r.timed_out) << c.protocol;
            EXPECT_EQ(r.exit_status, 0) << c.protocol;
            EXPECT_NE(r.out.find(c.done), std::string::npos) << c.protocol << r.out;
            // The game start before the first line reads the file whatever follows; with learning
            // off nothing is read or written after that.
            EXPECT_EQ(count_occurrences(r.err, "Couldn't"), 0) << c.protocol << r.err;
            const std::map<std::string, std::string> untouched = {{"learn.w", planted}, {"learn.b", planted}};
            if (off)
                EXPECT_EQ(r.files, untouched) << c.protocol;
            else  // the search's learned position was saved
                EXPECT_NE(r.files.at("learn.w"), planted) << c.protocol;
        }
    }
}

}  // namespace

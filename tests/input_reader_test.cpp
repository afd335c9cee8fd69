// The line reader over a scripted input source: what every system's standard input shares (a
// console, an interface's pipe and a file differ only in their read and their readiness test).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "control/input.h"
#include "control/input_source.h"

namespace {

// The bytes the system has for the reader: each arrival is handed over by reads of its own, as a
// pipe hands over each write and a console each line typed.
struct ScriptedInput {
    // Each entry must hold at least one byte: an empty one would make scripted_read return 0, the
    // same answer it gives at the end of input.
    std::deque<std::string> arrived;
    bool ended = false;
    bool read_would_wait = false;  // a read was made with nothing there: the real one would hang
};
// Shared state, because the reader calls plain functions that carry no context of their own; SetUp
// starts it afresh for each case.
ScriptedInput scripted;

// One call never joins two arrivals, and an arrival larger than the capacity stays at the front
// with its unread tail: "uci\r" read with capacity 3 gives "uci", and the next call gives "\r".
int scripted_read(char* buf, int capacity) {
    if (scripted.arrived.empty()) {
        // After the end, a return of 0 is the proper answer; before it, the same 0 stands in for a
        // read that would block, so the flag is raised for the test to check.
        scripted.read_would_wait = !scripted.ended;
        return 0;
    }
    std::string& next = scripted.arrived.front();
    const int n = std::min(capacity, static_cast<int>(next.size()));
    next.copy(buf, static_cast<size_t>(n));
    next.erase(0, static_cast<size_t>(n));
    if (next.empty()) scripted.arrived.pop_front();
    return n;
}

// The end counts as ready because a read then returns 0 at once instead of waiting.
bool scripted_ready() { return !scripted.arrived.empty() || scripted.ended; }

// Arrive and End only change the script; the other four call the reader and check its answer.
enum class Do { Arrive, End, Ready, NotReady, Line, NoMoreLines };

struct Step {
    Do what;
    std::string text = "";          // what arrives, or the line expected
    // It must not exceed PROTOCOL_LINE_SIZE, the length of the test's buffer. A size of 8 leaves
    // room for seven characters and the closing zero, hence "positio".
    int size = PROTOCOL_LINE_SIZE;  // the reader's buffer for Line
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// The overlong case splits this at 5000, and substr throws if the string is shorter, so
// PROTOCOL_LINE_SIZE must be at least 3334. It is defined before CASES, which copies from it
// during initialisation.
const std::string LONG_LINE(3 * PROTOCOL_LINE_SIZE / 2, 'x');

const Case CASES[] = {
    {"PiecesOfALineAreReadyOnlyOnceItIsWhole",
     {{Do::Arrive, "usermo"},
      {Do::NotReady},
      {Do::Arrive, "ve e2"},
      {Do::NotReady},
      {Do::Arrive, "e4\n"},
      {Do::Ready},
      {Do::Line, "usermove e2e4"},
      {Do::NotReady}}},
    {"ACarriageReturnAndItsNewlineInTwoReads",
     {{Do::Arrive, "uci\r"}, {Do::NotReady}, {Do::Arrive, "\n"}, {Do::Ready}, {Do::Line, "uci"}}},
    {"LinesThatArriveTogetherStayReadyOneByOne",
     {{Do::Arrive, "time 100\notim 90\r\ne2e4\n"},
      {Do::Line, "time 100"},
      {Do::Ready},
      {Do::Line, "otim 90"},
      {Do::Ready},
      {Do::Line, "e2e4"},
      {Do::NotReady}}},
    {"AConsoleHandsOverALineAtATimeEndedByCarriageReturnAndNewline",
     {{Do::Arrive, "go\r\n"}, {Do::Arrive, "quit\r\n"}, {Do::Line, "go"}, {Do::Ready}, {Do::Line, "quit"}}},
    {"OnlyTheLastCarriageReturnGoesAndEmptyLinesStay",
     {{Do::Arrive, "a\rb\r\r\n\n\r\n"}, {Do::Line, "a\rb\r"}, {Do::Line, ""}, {Do::Line, ""}}},
    {"ALastLineWithoutNewlineIsALineAtTheEnd",
     {{Do::Arrive, "quit"}, {Do::NotReady}, {Do::End}, {Do::Ready}, {Do::Line, "quit"}, {Do::NoMoreLines}}},
    {"TheEndAloneIsReadyAndEndsTheInput", {{Do::NotReady}, {Do::End}, {Do::Ready}, {Do::NoMoreLines}}},
    {"AShortBufferTakesTheHeadOfALineAndTheRestIsDropped",
     {{Do::Arrive, "position startpos moves e2e4\nisready\n"},
      {Do::Line, "positio", 8},
      {Do::Line, "isready"}}},
    {"AnOverlongLineIsCutAndTheInputAfterItKept",
     {{Do::Arrive, LONG_LINE.substr(0, 5000)},
      {Do::Arrive, LONG_LINE.substr(5000)},
      {Do::Arrive, "\nstop\n"},
      {Do::Line, LONG_LINE.substr(0, PROTOCOL_LINE_SIZE - 1)},
      {Do::Line, "stop"},
      {Do::NotReady}}},
};

class ScriptedReader : public ::testing::TestWithParam<Case> {
   protected:
    void SetUp() override {
        scripted = ScriptedInput{};
        use_input_source({scripted_read, scripted_ready});
    }
    // The source outlives the test, so the standard input functions are put back for whatever runs
    // next.
    void TearDown() override { use_input_source({read_standard_input, standard_input_ready}); }
};

TEST_P(ScriptedReader, ReadsTheLinesThatArrived) {
    std::vector<char> buf(PROTOCOL_LINE_SIZE);
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++index));
        switch (step.what) {
            case Do::Arrive:
                scripted.arrived.push_back(step.text);
                break;
            case Do::End:
                scripted.ended = true;
                break;
            case Do::Ready:
                EXPECT_TRUE(input_line_ready());
                break;
            case Do::NotReady:
                EXPECT_FALSE(input_line_ready());
                break;
            case Do::Line:
                // A failed read ends the case here, since the buffer could not be compared
                // meaningfully.
                ASSERT_TRUE(read_input_line(buf.data(), step.size));
                EXPECT_EQ(std::string(buf.data()), step.text);
                break;
            case Do::NoMoreLines:
                EXPECT_FALSE(read_input_line(buf.data(), step.size));
                break;
        }
        // Checked after every step, so a readiness test that reads with nothing there fails too,
        // not just a line read.
        ASSERT_FALSE(scripted.read_would_wait) << "the reader waited for input that had not arrived";
    }
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptedReader, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace

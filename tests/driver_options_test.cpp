// The front-ends' table of options: names a protocol can tell apart, defaults within their bounds,
// the lookup each protocol makes, and the notes it prints in its own voice.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "driver/options.h"
#include "search/tablebase.h"
#include "support/record.h"

namespace {

std::string lower(const char* name) {
    std::string text = name;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(OptionTable, NamesDifferWhateverTheirCaseAndDefaultsLieWithinTheBounds) {
    // UCI matches names whatever their case: two that differ only in case would hide one another.
    for (size_t i = 0; i < ENGINE_OPTION_COUNT; ++i)
        for (size_t j = i + 1; j < ENGINE_OPTION_COUNT; ++j)
            EXPECT_NE(lower(ENGINE_OPTIONS[i].name), lower(ENGINE_OPTIONS[j].name));
    FrontEndSettings settings;
    const Voice voice{"info string "};
    const OptionContext context{rec, settings, voice};
    for (size_t i = 0; i < ENGINE_OPTION_COUNT; ++i) {
        const EngineOption& option = ENGINE_OPTIONS[i];
        EXPECT_NE(option.protocols, 0u) << option.name << " is offered by no protocol";
        const long long shown = option.shown(context);
        if (option.kind == OptionKind::Spin) {
            EXPECT_LE(option.min, shown) << option.name;
            EXPECT_LE(shown, option.max) << option.name;
        } else if (option.kind == OptionKind::Check) {
            EXPECT_TRUE(shown == 0 || shown == 1) << option.name;
        }
    }
}

struct LookupCase {
    OptionProtocol protocol;
    const char* name;
    bool any_case;
    const char* found;  // the option's own name; null: none
};

const LookupCase LOOKUPS[] = {
    {OFFERED_BY_UCI, "hash", true, "Hash"},
    {OFFERED_BY_UCI, "Clear Hash", true, "Clear Hash"},
    {OFFERED_BY_UCI, "Clear", true, nullptr},
    {OFFERED_BY_UCI, "move overhead", true, "Move Overhead"},
    {OFFERED_BY_XBOARD, "Move Overhead", false, "Move Overhead"},
    {OFFERED_BY_XBOARD, "move overhead", false, nullptr},
    {OFFERED_BY_XBOARD, "Hash", false, nullptr},  // xboard sizes the table by "memory"
    {OFFERED_BY_XBOARD, "BookFile", false, "BookFile"},
    {OFFERED_BY_XBOARD, "", false, nullptr},
    // A path is taken by any build, which then says it reads no tables.
    {OFFERED_BY_UCI, "SyzygyPath", true, "SyzygyPath"},
    {OFFERED_BY_XBOARD, "SyzygyPath", false, nullptr},
};

TEST(OptionTable, EachProtocolFindsItsOwnOptionsItsOwnWay) {
    for (const LookupCase& c : LOOKUPS) {
        const EngineOption* option = find_option(c.protocol, c.name, c.any_case);
        if (c.found == nullptr) {
            EXPECT_EQ(option, nullptr) << c.name;
        } else {
            ASSERT_NE(option, nullptr) << c.name;
            EXPECT_STREQ(option->name, c.found);
        }
    }
    // The table settings only a build with the tables takes.
    for (const char* name : {"SyzygyProbeDepth", "SyzygyProbeLimit", "Syzygy50MoveRule"})
        EXPECT_EQ(find_option(OFFERED_BY_UCI, name, true) != nullptr, tablebases_built()) << name;
}

std::string said(const Voice& voice, const std::string& text) {
    testing::internal::CaptureStdout();
    voice.say("%s", text.c_str());
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(OptionNotes, ALineIsPrintedWholeWithTheProtocolsPrefixHoweverLong) {
    const Voice voice{"telluser "};
    for (const size_t length : {0, 10, 1023, 1024, 5000}) {
        const std::string text(length, 'x');
        EXPECT_EQ(said(voice, text), "telluser " + text + "\n") << length;
    }
}

TEST(OptionNotes, ABookIsNamedWhenItCannotBeUsedAndInDebugModeWhenItIs) {
    const std::string book = std::string(TEST_DATA_DIR) + "/small-book.bin";
    for (const bool debug : {false, true}) {
        Voice voice{"info string "};
        voice.debug = debug;
        testing::internal::CaptureStdout();
        set_book_file(rec, "no-such-book.bin", voice);
        set_book_file(rec, book.c_str(), voice);
        set_book_file(rec, "", voice);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("info string book no-such-book.bin ", 0), 0u) << out;
        EXPECT_NE(out.find(": searching without it\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("info string book " + book + " in use\n") != std::string::npos, debug) << out;
        EXPECT_EQ(rec.polyglot_path(), nullptr) << "an empty name closes the book";
    }
}

}  // namespace

// The options the protocol front-ends offer (see options.h).
#include "driver/options.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "driver/conversation.h"
#include "position/tt.h"
#include "search/tablebase.h"

namespace {

// Lines the option notes print fit this; a longer one (a long path) is printed in pieces.
constexpr int NOTE_SIZE = 1024;
// The most lines an interface is shown at once (UCI MultiPV).
constexpr long long MAX_LINES = 256;

// The transposition table's size in MiB when the engine was built: the Hash option's default.
long long built_table_mib() {
    // The count is widened to 64 bits before the multiplication, and the product is formed before
    // the shift, which drops any part of a MiB. At 36 bytes a bucket, 2^23 buckets give 301989888
    // bytes, shown as 288.
    return static_cast<long long>(static_cast<unsigned long long>(tt_bucket_count) * sizeof(TTBucket) >> 20);
}

bool same_name(const char* a, const char* b, bool any_case) {
    return any_case ? same_word_any_case(a, b) : std::strcmp(a, b) == 0;
}

// The bits join to 3, so the mask test in option_offered and find_option succeeds for either
// protocol.
constexpr unsigned BOTH = OFFERED_BY_UCI | OFFERED_BY_XBOARD;

// A Check or Spin announced with a fixed default.
template <long long N>
long long fixed(const OptionContext&) {
    // N is a template argument because the table holds plain function pointers, which can carry no
    // value of their own. Rows without a numeric default still name fixed<0>: the UCI announcement
    // calls shown before it looks at the kind, so the pointer must not be null.
    return N;
}

}  // namespace

void Voice::say(const char* format, ...) const {
    char text[NOTE_SIZE];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs without its terminator, so 1023 characters
    // still fit and 1024 do not. Text that fits goes out in a single call with its prefix and
    // newline.
    if (n >= 0 && n < NOTE_SIZE) {
        std::printf("%s%s\n", prefix, text);
        return;
    }
    std::fputs(prefix, stdout);
    // The first vsnprintf has used up the argument list, so it must be started again before the
    // text is formatted a second time.
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
}

// The order is the one interfaces have always been shown: new options go at the end.
const EngineOption ENGINE_OPTIONS[] = {
    {"Ponder", OptionKind::Check, OFFERED_BY_UCI, NeedsTables::No, 0, 0, "",
     [](const OptionContext& c) -> long long { return c.settings.ponder; },
     [](OptionContext& c, const OptionValue& v) { c.settings.ponder = v.on; }},
    {"OwnBook", OptionKind::Check, OFFERED_BY_UCI, NeedsTables::No, 0, 0, "",
     [](const OptionContext& c) -> long long { return c.settings.own_book; },
     [](OptionContext& c, const OptionValue& v) { c.settings.own_book = v.on; }},
    {"Clear Hash", OptionKind::Button, OFFERED_BY_UCI, NeedsTables::No, 0, 0, "", fixed<0>,
     [](OptionContext& c, const OptionValue&) {
         // Unlike Hash and Threads, which only leave a number in the settings for later, this acts
         // on the game at once.
         c.game.tt->clear();
         c.game.ordering->clear();
         c.game.make_tables_resident();
     }},
    // Taken at the next "isready" or search, once: the table is taken afresh (empty) only then.
    {"Hash", OptionKind::Spin, OFFERED_BY_UCI, NeedsTables::No, 1,
     static_cast<long long>(Game::MAX_TABLE_MIB), " MiB",
     [](const OptionContext&) { return built_table_mib(); },
     [](OptionContext& c, const OptionValue& v) { c.settings.hash_mib = v.number; }},
    // Likewise: the helper threads are made only then.
    {"Threads", OptionKind::Spin, OFFERED_BY_UCI, NeedsTables::No, 1, Game::MAX_THREADS, "", fixed<1>,
     [](OptionContext& c, const OptionValue& v) { c.settings.threads = static_cast<int>(v.number); }},
    {"Move Overhead", OptionKind::Spin, BOTH, NeedsTables::No, 0, MAX_MOVE_OVERHEAD_MS, " milliseconds",
     fixed<DEFAULT_MOVE_OVERHEAD_MS>,
     [](OptionContext& c, const OptionValue& v) { c.settings.move_overhead_ms = v.number; }},
    {"Learn", OptionKind::Check, BOTH, NeedsTables::No, 0, 0, "",
     [](const OptionContext& c) -> long long { return c.game.learning_on; },
     [](OptionContext& c, const OptionValue& v) { c.game.set_learning(v.on); }},
    {"BookFile", OptionKind::File, BOTH, NeedsTables::No, 0, 0, "", fixed<0>,
     [](OptionContext& c, const OptionValue& v) { set_book_file(c.game, v.text, c.voice); }},
    {"BookBestMove", OptionKind::Check, BOTH, NeedsTables::No, 0, 0, "",
     [](const OptionContext& c) -> long long { return c.game.polyglot_best_move; },
     [](OptionContext& c, const OptionValue& v) { c.game.polyglot_best_move = v.on; }},
    {"UCI_LimitStrength", OptionKind::Check, OFFERED_BY_UCI, NeedsTables::No, 0, 0, "", fixed<0>,
     [](OptionContext& c, const OptionValue& v) { c.settings.strength.limited = v.on; }},
    {"UCI_Elo", OptionKind::Spin, OFFERED_BY_UCI, NeedsTables::No, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX, "",
     fixed<STRENGTH_ELO_MAX>,
     [](OptionContext& c, const OptionValue& v) { c.settings.strength.elo = static_cast<int>(v.number); }},
    {"MultiPV", OptionKind::Spin, OFFERED_BY_UCI, NeedsTables::No, 1, MAX_LINES, "", fixed<1>,
     [](OptionContext& c, const OptionValue& v) { c.settings.lines = static_cast<int>(v.number); }},
    {"UCI_ShowWDL", OptionKind::Check, OFFERED_BY_UCI, NeedsTables::No, 0, 0, "", fixed<0>,
     [](OptionContext& c, const OptionValue& v) { c.settings.show_wdl = v.on; }},
    {"SyzygyPath", OptionKind::Folders, OFFERED_BY_UCI, NeedsTables::ToBeOffered, 0, 0, "", fixed<0>,
     [](OptionContext& c, const OptionValue& v) { set_tablebase_path(v.text, c.voice); }},
    {"SyzygyProbeDepth", OptionKind::Spin, OFFERED_BY_UCI, NeedsTables::Yes, 1, TB_PROBE_DEPTH_MAX, "",
     fixed<1>,
     [](OptionContext& c, const OptionValue& v) {
         // The number goes straight into the game's table settings, not into the front-end's. The
         // front-end must have held it within this row's bounds already, as nothing is checked
         // here.
         c.game.tablebase.probe_depth = static_cast<int>(v.number);
     }},
    {"Syzygy50MoveRule", OptionKind::Check, OFFERED_BY_UCI, NeedsTables::Yes, 0, 0, "", fixed<1>,
     [](OptionContext& c, const OptionValue& v) { c.game.tablebase.fifty_move_rule = v.on; }},
    {"SyzygyProbeLimit", OptionKind::Spin, OFFERED_BY_UCI, NeedsTables::Yes, 0, TB_PROBE_LIMIT_MAX, "",
     fixed<TB_PROBE_LIMIT_MAX>,
     [](OptionContext& c, const OptionValue& v) {
         c.game.tablebase.probe_limit = static_cast<int>(v.number);
     }},
};
// Other files see the array declared without a length, so the count can be taken only here, after
// the last row. It follows the table by itself when a row is added.
const size_t ENGINE_OPTION_COUNT = sizeof ENGINE_OPTIONS / sizeof ENGINE_OPTIONS[0];

// Decides what is announced, which is stricter than what find_option takes: in a build without
// table support a ToBeOffered row is hidden here but can still be set.
bool option_offered(const EngineOption& option, OptionProtocol protocol) {
    return (option.protocols & protocol) != 0 && (option.tables == NeedsTables::No || tablebases_built());
}

// Searches the rows in order and returns a pointer into the table itself, so the caller owns
// nothing. Without table support "SyzygyPath" is still found, so that its routine can explain
// itself, while "SyzygyProbeDepth" gives null like an unknown name.
const EngineOption* find_option(OptionProtocol protocol, const char* name, bool any_case) {
    for (const EngineOption& option : ENGINE_OPTIONS) {
        // A name that belongs only to the other protocol is passed over: xboard asking for "Hash"
        // ends with null.
        if ((option.protocols & protocol) == 0 || !same_name(option.name, name, any_case)) continue;
        if (option.tables == NeedsTables::Yes && !tablebases_built()) return nullptr;
        return &option;
    }
    return nullptr;
}

void set_book_file(Game& game, const char* path, const Voice& voice) {
    if (path[0] == '\0') {
        game.polyglot_close();
        return;
    }
    // polyglot_open answers null on success and otherwise the reason, which completes the note. A
    // failure is told in every mode, a success only in debug mode.
    if (const char* fault = game.polyglot_open(path))
        voice.say("book %s %s: searching without it", path, fault);
    else if (voice.debug)
        voice.say("book %s in use", path);
}

// The notes run from single files to the whole path: refused files, then why loading failed, then
// how many tables were found. They do not exclude each other, so one path can bring several.
void set_tablebase_path(const char* path, const Voice& voice) {
    const bool none = path[0] == '\0';
    if (!tablebases_built()) {
        // No tables is what such a build has anyway.
        if (!none) voice.say("this build reads no Syzygy tablebases");
        return;
    }
    // An empty path is handed to the loader too; only the notes are left out for it, since finding
    // no tables is then what was asked for.
    const TablebaseLoad load = tablebase_load(path);
    if (none) return;
    for (size_t i = 0; i < load.refused.size() && i < voice.named_refusals; ++i)
        voice.say("Syzygy table %s refused: %s", load.refused[i].path.c_str(),
                  load.refused[i].reason.c_str());
    // The number is the total, not the remainder: with five files refused and a limit of three,
    // three are named and this line says 5. At the default limit of SIZE_MAX every file is named
    // and this line is not printed.
    if (load.refused.size() > voice.named_refusals)
        voice.say("Syzygy table files refused in all: %d", static_cast<int>(load.refused.size()));
    if (!load.trouble.empty()) voice.say("Syzygy tables not loaded: %s", load.trouble.c_str());
    if (load.tables == 0)
        voice.say("no Syzygy tables found in %s", path);
    else if (voice.names_loaded_tables)
        voice.say("found %d Syzygy tables of up to %d pieces", load.tables, load.largest);
}

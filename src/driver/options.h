// The options the protocol front-ends offer, in one table: each option's name, kind, default and
// bounds, and the routine that applies a value to the game or to the front-end's settings. UCI
// announces them as "option name ...", the second xboard version as feature option="..."; each
// protocol file reads values its own way, calls the routine and prints its own answers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "control/control.h"
#include "control/strength.h"
#include "game/game.h"

// What the options set that is no part of the game: the front-end reads it at each search.
struct FrontEndSettings {
    bool ponder = false;   // the interface lets the engine think on its opponent's time
    bool own_book = true;  // the weighted books of the working directory
    long long move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;  // taken off every time limit
    long long hash_mib = 0;  // a table size asked for and not yet taken; 0: none
    int threads = 0;         // a thread count asked for and not yet set; 0: none
    StrengthDial strength;
    int lines = 1;          // the best moves shown, each with its own line
    bool show_wdl = false;  // scores come with the chances of a win, a draw and a loss
};

// How a front-end tells its interface what became of a setting: the prefix of a line the
// interface shows, and how much it says.
struct Voice {
    const char* prefix;                // "info string " (UCI), "telluser " (xboard)
    bool debug = false;                // what went right is said too, not only what went wrong
    size_t named_refusals = SIZE_MAX;  // refused table files named one by one; beyond, their count
    bool names_loaded_tables = true;   // a path that held tables says how many, of how many pieces
    // Prints the prefix, the formatted text and a newline as one line.
    [[gnu::format(printf, 2, 3)]] void say(const char* format, ...) const;
};

// What a setting changes: the game (its book, learning, tables and table settings) and the
// front-end's own settings; notes go out in the front-end's voice.
struct OptionContext {
    Game& game;
    FrontEndSettings& settings;
    const Voice& voice;
};

enum class OptionKind {
    Check,    // on or off
    Spin,     // a whole number within bounds
    Button,   // no value: setting it does something
    File,     // a file name; empty for none
    Folders,  // folder names separated by ':'; empty for none
};

// The protocols that offer an option (a bit each).
enum OptionProtocol : unsigned { OFFERED_BY_UCI = 1, OFFERED_BY_XBOARD = 2 };

// How an option depends on a build that reads endgame tables.
enum class NeedsTables {
    No,
    ToBeOffered,  // offered only by such a build; taken by any (its routine says what it can do)
    Yes,          // offered and taken only by such a build
};

// A value as the protocol read it, of the option's kind.
struct OptionValue {
    bool on = false;        // Check
    long long number = 0;   // Spin, within the option's bounds
    const char* text = "";  // File and Folders
};

struct EngineOption {
    const char* name;
    OptionKind kind;
    unsigned protocols;  // OptionProtocol bits
    NeedsTables tables;
    long long min, max;  // a Spin's bounds
    const char* unit;    // what a Spin counts, after its bounds in a note (" MiB"); "" for nothing
    // The value announced as the default: a Check's 0 or 1, a Spin's number. A File or Folders is
    // announced empty (the interface names one), a Button with none.
    long long (*shown)(const OptionContext& context);
    void (*apply)(OptionContext& context, const OptionValue& value);
};

// The option named `name` that the protocol takes in this build, or null; any_case: names match
// whatever their case (UCI), else exactly (xboard).
const EngineOption* find_option(OptionProtocol protocol, const char* name, bool any_case);

// BookFile: a Polyglot book to use, or none for an empty name. A book that cannot be used is named
// with the reason; the engine then searches where the book would have answered.
void set_book_file(Game& game, const char* path, const Voice& voice);

// The folders (separated by ':') of the Syzygy tables the search probes; empty for none. What went
// wrong is named so that a wrong path shows at once: each table file refused for being unsound
// (the reason, then a count beyond voice.named_refusals), why nothing could be loaded, or that the
// path held no tables; a path that held some says so where voice.names_loaded_tables.
void set_tablebase_path(const char* path, const Voice& voice);

// The table, in the order the protocols list the options.
extern const EngineOption ENGINE_OPTIONS[];
extern const size_t ENGINE_OPTION_COUNT;

// Whether the protocol offers the option in this build.
bool option_offered(const EngineOption& option, OptionProtocol protocol);

// Calls `announce` for every option the protocol offers in this build, in the table's order.
template <typename F>
void for_each_offered_option(OptionProtocol protocol, F announce) {
    for (size_t i = 0; i < ENGINE_OPTION_COUNT; ++i)
        if (option_offered(ENGINE_OPTIONS[i], protocol)) announce(ENGINE_OPTIONS[i]);
}

// Program entry of tessaline: the engine with the command line that testers, tournament managers
// and packagers expect. Without arguments it is exactly engine.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/bench.h"
#include "driver/driver.h"
#include "driver/streams.h"
#include "game/game.h"
#include "search/tablebase.h"

namespace {

// Status for a command line that cannot be followed, as command-line tools use it.
constexpr int USAGE_ERROR = 2;

// This text is a printf format. Its three placeholders are filled in order by main: the extra UCI
// option names, the state of the tablebases and the default bench depth. A new placeholder needs
// its argument at the same place there, and a literal percent sign must be doubled.
constexpr const char* HELP =
    "Tessaline: a chess engine for the text console, for xboard interfaces and for UCI interfaces\n"
    "and tournament managers. One search thread by default (up to 256), a transposition table of\n"
    "2^23 buckets (288 MiB) by default (1 to 65536 MiB).\n"
    "\n"
    "Usage: tessaline [bench [DEPTH] | --help | --version]\n"
    "\n"
    "Without arguments it plays on standard input and output; the first lines decide how it talks:\n"
    "  console        commands and moves typed one per line (e2e4, go, level 0 2 12, help, quit);\n"
    "                 xboard protocol version 1 is the same conversation\n"
    "  xboard         \"xboard\" then \"protover 2\": xboard protocol version 2 (memory, cores;\n"
    "                 options Move Overhead, Learn, BookFile, BookBestMove)\n"
    "  UCI            \"uci\" first: the Universal Chess Interface (options Ponder, OwnBook,\n"
    "                 Clear Hash, Hash, Threads, Move Overhead, Learn, BookFile, BookBestMove,\n"
    "                 UCI_LimitStrength, UCI_Elo, MultiPV,\n"
    "                 UCI_ShowWDL%s)\n"
    "\n"
    "Syzygy endgame tablebases: %s\n"
    "\n"
    "  bench [DEPTH]  searches a fixed list of positions to DEPTH iterations (default %d) and ends\n"
    "                 with the total node count, the search's signature, and the speed; reads no\n"
    "                 input and writes no file\n"
    "  --help         this text\n"
    "  --version      the name and version\n"
    "\n"
    "Files in the working folder (and nothing else):\n"
    "  tessbook.w, tessbook.b  weighted opening books, read\n"
    "  book.txt                opening lines, read; compiled into book.w and book.b, written\n"
    "  learn.w, learn.b        what its searches found in the opening, read and written (through\n"
    "                          temporary files learn.w.new.PID, learn.b.new.PID); many copies may\n"
    "                          share a folder; option Learn off: neither read nor written\n"
    "A missing learn file is reported on standard error (\"Couldn't read learn file\").\n";

// Writes to standard error, so standard output carries no stray text, and returns the exit status
// so that a caller can report and leave in one statement.
int usage_error(const char* what, const char* argument) {
    std::fprintf(stderr, "tessaline: %s '%s' (tessaline --help lists what it takes)\n", what, argument);
    return USAGE_ERROR;
}

// "bench [DEPTH]": the tester's speed and signature run. Its last two lines are the ones testers
// read; the node count must be the same in every copy run at once.
int bench(int argc, char** argv) {
    int depth = BENCH_DEFAULT_DEPTH;
    // The count includes the program name and "bench", so 3 means a depth was given; beyond that
    // the first surplus word is the one named.
    if (argc > 3) return usage_error("unexpected argument", argv[3]);
    if (argc == 3) {
        char* end = nullptr;
        const long value = std::strtol(argv[2], &end, 10);
        // The tests refuse text without a leading number, text after the number such as "12x", and
        // values out of bounds. strtol saturates when a number overflows, so a huge one fails the
        // range test as well, and what passes fits an int.
        if (end == argv[2] || *end != '\0' || value < BENCH_MIN_DEPTH || value > BENCH_MAX_DEPTH) {
            std::fprintf(stderr, "tessaline: bench depth must be a number from %d to %d, not '%s'\n",
                         BENCH_MIN_DEPTH, BENCH_MAX_DEPTH, argv[2]);
            return USAGE_ERROR;
        }
        depth = static_cast<int>(value);
    }
    const BenchTotals totals = run_bench(depth);
    std::printf("\nTotal time (ms) : %lld\nNodes searched  : %lld\nNodes/second    : %lld\n",
                static_cast<long long>(totals.milliseconds), static_cast<long long>(totals.nodes),
                static_cast<long long>(totals.nodes_per_second()));
    return 0;
}

}  // namespace

// Picks one action from the first argument and returns its exit status: 0 when it was carried out,
// 2 when the command line cannot be followed.
int main(int argc, char** argv) {
    prepare_standard_streams();
    if (argc == 1) return run_engine();
    const char* command = argv[1];
    // Tested without looking at the argument count, because bench checks its own arguments. The
    // two options below demand to stand alone.
    if (std::strcmp(command, "bench") == 0) return bench(argc, argv);
    if (argc == 2 && std::strcmp(command, "--version") == 0) {
        std::printf("%s\n", ENGINE_NAME);
        return 0;
    }
    if (argc == 2 && std::strcmp(command, "--help") == 0) {
        const bool tables = tablebases_built();
        std::printf(HELP, tables ? ", SyzygyPath and the other Syzygy options" : "",
                    tables ? "read from the folders of UCI SyzygyPath or xboard egtpath syzygy"
                           : "not in this build (made without the Fathom library)",
                    BENCH_DEFAULT_DEPTH);
        return 0;
    }
    // Either word standing alone has already returned above, so a further argument exists here and
    // argv[2] can be named as the one too many.
    if (std::strcmp(command, "--version") == 0 || std::strcmp(command, "--help") == 0)
        return usage_error("unexpected argument", argv[2]);
    // The first character only chooses the wording: "-x" is called an unknown option, "play" an
    // unknown argument.
    return usage_error(command[0] == '-' ? "unknown option" : "unknown argument", command);
}

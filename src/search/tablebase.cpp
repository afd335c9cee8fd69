#include "search/tablebase.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <tbprobe.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "search/tablebase_files.h"

namespace {

int loaded_largest = 0;
bool library_holds_tables = false;  // Fathom was last initialised with a folder of tables

// The folder handed to Fathom: links to the table files that passed their checks, and nothing else.
// Fathom takes folders, not files, and opens a table by its name when first probing it, so the links
// stay until the next load; the folder goes with them, and at exit.
class LinkFolder {
   public:
    ~LinkFolder() { remove(); }
    // A new empty folder under the system's temporary folder; false when none can be made.
    bool make() {
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error) return false;
        std::string pattern = (temporary / "tessaline-syzygy-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return false;
        path_ = pattern;
        return true;
    }
    void remove() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        path_.clear();
    }
    const std::string& path() const { return path_; }

   private:
    std::string path_;
};
LinkFolder link_folder;

// Drops the tables Fathom holds. Debian's Fathom (unmap_file in tbprobe.c) tests munmap's result the
// wrong way round: each table file it unmaps successfully is reported with perror("munmap"), with
// whatever errno a failed call before left ("No such file or directory", from its search for the
// tables a folder lacks). So a load after tables were probed wrote one false line a file. Standard
// error goes to a scratch file while Fathom frees its tables; what else it wrote there is passed on.
void free_library_tables() {
    std::fflush(stderr);
    std::FILE* scratch = std::tmpfile();
    const int saved = scratch != nullptr ? dup(STDERR_FILENO) : -1;
    if (saved < 0 || dup2(fileno(scratch), STDERR_FILENO) < 0) {
        if (saved >= 0) close(saved);
        if (scratch != nullptr) std::fclose(scratch);
        tb_init("");
        return;
    }
    tb_init("");
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::rewind(scratch);
    char line[512];
    while (std::fgets(line, sizeof line, scratch) != nullptr)
        if (std::strncmp(line, "munmap: ", 8) != 0) std::fputs(line, stderr);
    std::fclose(scratch);
}

bool ends_with(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// Real square index (a1 = 0) of a playing cell of the mailbox.
int real_square(int sq, int engine_colour) {
    // Turning the board by 180 degrees maps cell sq to 119 - sq. With the engine black, cell 24
    // becomes 95, offset 74, so 7 * 8 + 4 = 60, which is e8.
    const int white_view = engine_colour == 0 ? sq : 119 - sq;  // a1 = 21 with white at the bottom
    const int offset = white_view - FIRST_SQUARE;
    return offset / 10 * 8 + offset % 10;
}

TbWdl wdl_of(unsigned code) {
    switch (code) {
        case TB_LOSS:
            return TbWdl::Loss;
        case TB_BLESSED_LOSS:
            return TbWdl::BlessedLoss;
        case TB_DRAW:
            return TbWdl::Draw;
        case TB_CURSED_WIN:
            return TbWdl::CursedWin;
        case TB_WIN:
            return TbWdl::Win;
        default:
            return TbWdl::Failed;
    }
}

}  // namespace

bool tablebases_built() { return true; }

TablebaseLoad tablebase_load(const std::string& paths) {
    // The tables of the last load go, with their folder of links.
    if (library_holds_tables) free_library_tables();
    library_holds_tables = false;
    loaded_largest = 0;
    link_folder.remove();
    TablebaseLoad load;
    if (paths.empty() || paths == "<empty>") return load;

    // Every table file of every folder, in the path's order and by name within a folder. A file
    // met before is passed over, and so is a file whose name a sound one already took (Fathom too
    // reads the first it finds); the others are checked.
    std::set<std::pair<dev_t, ino_t>> seen;
    std::map<std::string, std::filesystem::path> kept;  // by file name
    size_t start = 0;
    while (start <= paths.size()) {
        const size_t end = std::min(paths.find(':', start), paths.size());
        const std::string folder = paths.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (syzygy_name_pieces(entry.path().filename().string()) > 0) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files) {
            struct stat status;
            if (stat(file.c_str(), &status) == 0 && !seen.insert({status.st_dev, status.st_ino}).second)
                continue;
            const std::string name = file.filename().string();
            if (kept.count(name) != 0) continue;
            std::string fault = syzygy_file_fault(file.string());
            if (fault.empty())
                kept[name] = file;
            else
                load.refused.push_back({file.string(), std::move(fault)});
        }
    }

    // The win/draw/loss tables kept; a distance-to-zero table is of use only beside its own.
    std::vector<std::string> linked;
    for (const auto& [name, file] : kept) {
        if (!ends_with(name, ".rtbw")) continue;
        ++load.tables;
        load.largest = std::max(load.largest, syzygy_name_pieces(name));
        linked.push_back(name);
        const std::string distances = name.substr(0, name.size() - 1) + "z";
        if (kept.count(distances) != 0) linked.push_back(distances);
    }
    if (load.tables == 0) return load;

    // Links to them in a folder of their own, the only folder Fathom is given.
    const auto give_up = [&](std::string why) {
        link_folder.remove();
        load.tables = load.largest = 0;
        load.trouble = std::move(why);
        return load;
    };
    if (!link_folder.make())
        return give_up("no folder for links to them could be made in the temporary folder");
    for (const std::string& name : linked) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::absolute(kept[name], error);
        if (!error)
            std::filesystem::create_symlink(target, std::filesystem::path(link_folder.path()) / name, error);
        if (error) return give_up("no link to " + kept[name].string() + " could be made: " + error.message());
    }
    tb_init(link_folder.path().c_str());
    library_holds_tables = true;
    loaded_largest = static_cast<int>(TB_LARGEST);
    return load;
}

int tablebase_largest() { return loaded_largest; }

TbPosition tb_position(const int (&board)[BOARD_CELLS], int engine_colour, Side to_move, int en_passant) {
    TbPosition position;
    const bool engine_white = engine_colour == 0;
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) {
        const int code = board[sq];
        // The loop also crosses the border columns between rows, such as 29 and 30; they must be
        // skipped because real_square has no meaning for them.
        if (code == EMPTY || code == BORDER) continue;
        const uint64_t bit = uint64_t{1} << real_square(sq, engine_colour);
        // Comparing the two flags covers both colours: an opponent piece is white exactly when the
        // engine is black (false == false).
        const bool white = is_engine_piece(code) == engine_white;
        (white ? position.white : position.black) |= bit;
        ++position.pieces;
        switch (code) {
            case ENGINE_KING:
            case OPPONENT_KING:
                position.kings |= bit;
                break;
            case ENGINE_QUEEN:
            case OPPONENT_QUEEN:
                position.queens |= bit;
                break;
            case ENGINE_ROOK:
            case OPPONENT_ROOK:
                position.rooks |= bit;
                break;
            case ENGINE_BISHOP:
            case OPPONENT_BISHOP:
                position.bishops |= bit;
                break;
            case ENGINE_KNIGHT:
            case OPPONENT_KNIGHT:
                position.knights |= bit;
                break;
            default:
                position.pawns |= bit;
                break;
        }
    }
    position.white_to_move = (to_move == Side::Engine) == engine_white;
    // Fathom marks "no en passant" with 0, so the caller's -1 must not reach the unsigned field.
    position.en_passant = en_passant > 0 ? static_cast<unsigned>(en_passant) : 0;
    return position;
}

// Debian's Fathom is built without its own locking: a table is set up on its first probe, and two
// search threads setting up the same table at once lose one set-up (seen as leaked memory) or read
// a half-built one. Probes come only after captures and pawn moves within the tables' reach, so
// one lock around them costs little.
namespace {
std::mutex probe_lock;
}  // namespace

TbWdl tb_probe_wdl(const TbPosition& p) {
    // Checked before taking the lock, so positions out of reach never wait. Without tables the
    // limit is 0 and any position with a piece on it fails here.
    if (p.pieces > loaded_largest) return TbWdl::Failed;
    const std::lock_guard<std::mutex> hold(probe_lock);
    // The separate bitboard arguments select Fathom's function of the same name, not this one. The
    // two zeros are the fifty-move counter and the castling rights; Fathom refuses to answer if
    // either is nonzero.
    return wdl_of(tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, 0,
                               0, p.en_passant, p.white_to_move));
}

int tb_probe_root(const TbPosition& p, int halfmove_clock, TbRootResult* moves, int capacity) {
    if (p.pieces > loaded_largest) return -1;
    unsigned results[TB_MAX_MOVES];
    const unsigned best =
        tb_probe_root(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                      static_cast<unsigned>(halfmove_clock), 0, p.en_passant, p.white_to_move, results);
    if (best == TB_RESULT_FAILED) return -1;
    int count = 0;
    // Fathom ends its list with TB_RESULT_FAILED, so the list needs no count; capacity keeps the
    // writes inside the caller's array.
    for (int i = 0; results[i] != TB_RESULT_FAILED && count < capacity; ++i) {
        const unsigned r = results[i];
        TbRootResult& move = moves[count++];
        move.from = static_cast<int>(TB_GET_FROM(r));
        move.to = static_cast<int>(TB_GET_TO(r));
        // Indexed by Fathom's promotion code: 0 none, 1 queen, 2 rook, 3 bishop, 4 knight.
        static constexpr char PromotionLetter[] = {0, 'q', 'r', 'b', 'n'};
        const unsigned promotes = TB_GET_PROMOTES(r);
        move.promotion = promotes < 5 ? PromotionLetter[promotes] : 0;
        move.wdl = wdl_of(TB_GET_WDL(r));
        move.dtz = static_cast<int>(TB_GET_DTZ(r));
    }
    return count;
}

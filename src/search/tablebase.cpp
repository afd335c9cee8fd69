/*
 * Turns the engine's mailbox position into the bitboards Fathom expects, and Fathom's packed
 * answers into the engine's own result types. Loading hands the path to Fathom, then scans the
 * same folders to report what was found, and sets the piece limit that both probes check first.
 * That limit is shared state, so a load has to finish before any probe relies on it. A caller
 * converts a board once with tb_position and passes the result to either probe.
 */
#include "search/tablebase.h"

#include <tbprobe.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

int loaded_largest = 0;

// The number of pieces a table's file name holds ("KQvKR.rtbw": 4), 0 for any other name.
int pieces_in_table_name(const std::string& name) {
    constexpr const char* Suffix = ".rtbw";
    const size_t suffix_length = std::strlen(Suffix);
    // The length test also rejects a bare ".rtbw", so the stem is never empty when front() reads
    // it below.
    if (name.size() <= suffix_length || name.compare(name.size() - suffix_length, suffix_length, Suffix) != 0)
        return 0;
    const std::string stem = name.substr(0, name.size() - suffix_length);
    int pieces = 0, sides = 0;
    for (char c : stem) {
        if (c == 'v') {
            ++sides;
            continue;
        }
        if (!std::strchr("KQRBNP", c)) return 0;
        ++pieces;
    }
    // "KQvKR" gives one 'v' and 4 pieces; "KQKR" has no 'v' and counts as 0.
    return sides == 1 && stem.front() == 'K' ? pieces : 0;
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
    const bool none = paths.empty() || paths == "<empty>";
    // Fathom keeps its tables until the next init; an empty path frees them.
    tb_init(none ? "" : paths.c_str());
    TablebaseLoad load;
    if (none || TB_LARGEST == 0) {
        loaded_largest = 0;
        return load;
    }
    size_t start = 0;
    while (start <= paths.size()) {
        // Without a further ':' find returns npos, which min cuts to the path's length; start then
        // moves past the end and the loop stops. "a:b" yields "a" from 0 to 1, then "b" from 2 to
        // 3.
        const size_t end = std::min(paths.find(':', start), paths.size());
        const std::string folder = paths.substr(start, end - start);
        std::error_code error;
        if (!folder.empty()) {
            // With the error code, a folder that cannot be opened gives an empty range instead of
            // an exception, so the remaining folders are still counted.
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                const int pieces = pieces_in_table_name(entry.path().filename().string());
                if (pieces == 0 || pieces > static_cast<int>(TB_LARGEST)) continue;
                ++load.tables;
                load.largest = std::max(load.largest, pieces);
            }
        }
        start = end + 1;
    }
    // The probe limit is Fathom's own figure, not the one read from file names, which serves only
    // the report.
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

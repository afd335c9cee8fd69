// The game's one history as placement texts: repetition counts and take-backs both work on it,
// since the game keeps no move list and cannot unmake moves.
#include "position/history.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "position/board.h"
#include "position/position.h"
#include "position/types.h"

namespace {

// How far back a repetition is looked for.
constexpr int REPETITION_WINDOW = 127;

void write_placement(const int (&cells)[BOARD_CELLS], char (&text)[SNAPSHOT_TEXT_SIZE]) {
    int n = 0;
    text[n++] = '%';
    int previous = 0;
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) {
        const int code = cells[sq];
        if (code == EMPTY || code == BORDER) continue;
        // At most 32 pieces fit on the board, which needs at most 72 characters.
        const int written = std::snprintf(text + n, SNAPSHOT_TEXT_SIZE - n, "%d%c", sq - previous, code + 64);
        assert(written > 0 && n + written < SNAPSHOT_TEXT_SIZE);
        if (written <= 0 || n + written >= SNAPSHOT_TEXT_SIZE) break;
        n += written;
        previous = sq;
    }
    text[n] = '\0';
}

}  // namespace

void Position::placement_text(char (&text)[SNAPSHOT_TEXT_SIZE]) const { write_placement(board, text); }

void PositionHistory::keep() {
    std::memcpy(kept_snapshots, position_snapshots, sizeof kept_snapshots);
    std::memcpy(kept_info, snapshot_info, sizeof kept_info);
    kept_count = snapshot_count;
}

void PositionHistory::restore() {
    std::memcpy(position_snapshots, kept_snapshots, sizeof kept_snapshots);
    std::memcpy(snapshot_info, kept_info, sizeof kept_info);
    snapshot_count = kept_count;
}

void PositionHistory::store(const Position& position, int orientation) {
    // The newest placement goes behind the others.
    ++snapshot_count;
    position.placement_text(position_snapshots[snapshot_count]);
    snapshot_info[snapshot_count] = {orientation, position.real_game};

    // A full history loses its oldest entry.
    if (snapshot_count == SNAPSHOT_HISTORY + 1) {
        for (int j = 1; j <= SNAPSHOT_HISTORY; ++j) {
            std::memcpy(position_snapshots[j], position_snapshots[j + 1], SNAPSHOT_TEXT_SIZE);
            snapshot_info[j] = snapshot_info[j + 1];
        }
        snapshot_count = SNAPSHOT_HISTORY;
    }
}

namespace {

// Number of the snapshots of `history` before the newest that hold the placement on `position`'s
// board (standing in `orientation`), with its side to move when `same_side` asks for it.
int count_earlier(const PositionHistory& history, const Position& position, int orientation, bool same_side) {
    // The placement as each orientation writes it: the same position, however it arrived.
    char current[2][SNAPSHOT_TEXT_SIZE];
    position.placement_text(current[orientation]);
    int turned[BOARD_CELLS];
    turn_cells(position.board, turned);
    write_placement(turned, current[orientation ^ 1]);
    // The newest slot is not compared; slot 0 (always empty) is the lowest one looked at.
    const int newest = history.snapshot_count;
    int count = 0;
    for (int slot = newest - 1; slot >= newest - REPETITION_WINDOW && slot >= 0; --slot) {
        const SnapshotInfo& info = history.snapshot_info[slot];
        if (same_side && info.real.side_to_move != position.real_game.side_to_move) continue;
        if (std::strcmp(history.position_snapshots[slot], current[info.orientation]) == 0) ++count;
    }
    return count;
}

}  // namespace

int PositionHistory::count_repetitions(const Position& position, int orientation) const {
    return count_earlier(*this, position, orientation, false);
}

bool PositionHistory::repeats_earlier_position(const Position& position, int orientation) const {
    return count_earlier(*this, position, orientation, true) != 0;
}

void PositionHistory::copy_repetition_window(const PositionHistory& from) {
    snapshot_count = from.snapshot_count;
    for (int slot = std::max(snapshot_count - REPETITION_WINDOW, 0); slot <= snapshot_count; ++slot) {
        std::memcpy(position_snapshots[slot], from.position_snapshots[slot], SNAPSHOT_TEXT_SIZE);
        snapshot_info[slot] = from.snapshot_info[slot];
    }
}

const RealGame& PositionHistory::restore_snapshot(Position& position, int slot, int orientation) const {
    auto& board = position.board;
    // Empty the playing area.
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq)
        if (board[sq] != BORDER) board[sq] = EMPTY;

    // Decode: digits advance the cursor (one or two at a time), a letter puts its piece there.
    const char* text = position_snapshots[slot];
    int cursor = 0;
    for (int i = 1; text[i] != '\0'; ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9') {
            if (text[i + 1] >= '0' && text[i + 1] <= '9') {
                cursor += (ch - '0') * 10 + (text[i + 1] - '0');
                ++i;
            } else {
                cursor += ch - '0';
            }
        } else if (cursor >= FIRST_SQUARE && cursor <= LAST_SQUARE) {
            board[cursor] = ch - 64;
        }
    }

    if (snapshot_info[slot].orientation != orientation) position.reorient_board();
    return snapshot_info[slot].real;
}

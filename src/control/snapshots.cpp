// The game's history as placement texts: repetition counts and take-backs both work on it, since
// the game keeps no move list and cannot unmake moves.
#include "control/snapshots.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "control/notation.h"
#include "position/board.h"
#include "position/game.h"
#include "position/types.h"

char position_snapshots[SNAPSHOT_HISTORY + 2][SNAPSHOT_TEXT_SIZE];
int snapshot_count;

namespace {

// How far back a repetition is looked for.
constexpr int REPETITION_WINDOW = 127;

// The colour whose pieces held the engine's codes when each snapshot was taken. Force mode sets
// up with white as the engine side whatever colour the engine later plays, and a game may turn the
// board at "go" or play the other colour than an earlier game: a take-back turns what it restores
// to the orientation of the game now played.
int snapshot_colour[SNAPSHOT_HISTORY + 2];

int board_colour() { return force_mode != 0 ? 0 : engine_colour; }

// The history as keep_snapshots left it.
char kept_snapshots[SNAPSHOT_HISTORY + 2][SNAPSHOT_TEXT_SIZE];
int kept_colour[SNAPSHOT_HISTORY + 2];
int kept_count;

}  // namespace

void keep_snapshots() {
    std::memcpy(kept_snapshots, position_snapshots, sizeof kept_snapshots);
    std::memcpy(kept_colour, snapshot_colour, sizeof kept_colour);
    kept_count = snapshot_count;
}

void restore_snapshots() {
    std::memcpy(position_snapshots, kept_snapshots, sizeof kept_snapshots);
    std::memcpy(snapshot_colour, kept_colour, sizeof kept_colour);
    snapshot_count = kept_count;
}

void placement_text(char (&text)[SNAPSHOT_TEXT_SIZE]) {
    int n = 0;
    text[n++] = '%';
    int previous = 0;
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq) {
        const int code = board[sq];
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

void store_snapshot() {
    // 1-2. The newest placement goes behind the others.
    ++snapshot_count;
    placement_text(position_snapshots[snapshot_count]);
    snapshot_colour[snapshot_count] = board_colour();

    // 3. A full history loses its oldest entry.
    if (snapshot_count == SNAPSHOT_HISTORY + 1) {
        for (int j = 1; j <= SNAPSHOT_HISTORY; ++j) {
            std::memcpy(position_snapshots[j], position_snapshots[j + 1], SNAPSHOT_TEXT_SIZE);
            snapshot_colour[j] = snapshot_colour[j + 1];
        }
        snapshot_count = SNAPSHOT_HISTORY;
    }
}

int count_repetitions() {
    char current[SNAPSHOT_TEXT_SIZE];
    placement_text(current);
    // The newest slot is not compared; slot 0 (always empty) is the lowest one looked at.
    int count = 0;
    for (int slot = snapshot_count - 1; slot >= snapshot_count - REPETITION_WINDOW && slot >= 0; --slot)
        if (std::strcmp(position_snapshots[slot], current) == 0) ++count;
    return count;
}

void undo_full_move() {
    // 1. The snapshot before the newest one must exist.
    --snapshot_count;
    if (snapshot_count < 1) {
        ++snapshot_count;
        std::printf("couldn't undo a move - at start of game\n");
        return;
    }

    // 2. Empty the playing area.
    for (int sq = FIRST_SQUARE; sq <= LAST_SQUARE; ++sq)
        if (board[sq] != BORDER) board[sq] = EMPTY;

    // 3. Decode: digits advance the cursor (one or two at a time), a letter puts its piece there.
    const char* text = position_snapshots[snapshot_count];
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

    if (snapshot_colour[snapshot_count] != board_colour()) reorient_board();

    // 4-6. Show it; it is the opponent's turn one full move earlier.
    print_board();
    --move_number;
    build_opponent_move_list();
}

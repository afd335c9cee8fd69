/*
 * Fills the move-generation tables and copies move-stack slots into comparable values, from a
 * given record or from the test program's game.
 */
#include "support/movegen_setup.h"

#include "game/game.h"
#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/keys.h"
#include "support/game_record.h"

void movegen_init_tables() {
    fill_zobrist();
    build_attack_tables();
    init_mvv_lva();
    init_history_weight();
}

std::vector<SlotMove> slots(const MoveGen& record, int first, int last) {
    std::vector<SlotMove> out;
    // Both ends are included: 4 to 6 gives three slots, and last below first gives none.
    for (int slot = first; slot <= last; ++slot)
        out.push_back({record.move_from[slot], record.move_to[slot], record.move_score[slot]});
    return out;
}

std::vector<SlotMove> slots(int first, int last) { return slots(test_record(), first, last); }

/*
 * Fills the global tables move generation reads, and copies ranges of the record's move stack into
 * plain structs; last below first gives an empty vector.
 */
#include "support/movegen_setup.h"

#include "movegen/movestack.h"
#include "position/attack.h"
#include "position/keys.h"
#include "support/record.h"

void movegen_init_tables() {
    fill_zobrist();
    build_attack_tables();
    init_mvv_lva();
    init_history_weight();
}

std::vector<SlotMove> slots(int first, int last) {
    std::vector<SlotMove> out;
    for (int slot = first; slot <= last; ++slot)
        out.push_back({rec.move_from[slot], rec.move_to[slot], rec.move_score[slot]});
    return out;
}

// Shared set-up for the move-generation tests.
#pragma once

#include <ostream>
#include <vector>

// Fills the tables the generators and the walker read (keys, attack tables, mvv_lva,
// history_weight) and clears the learned ordering tables. Call before placing a position.
void movegen_init_tables();

// One move-stack slot.
struct SlotMove {
    int from;
    int to;
    int score;
    bool operator==(const SlotMove&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const SlotMove& m) {
    return out << "(" << m.from << "->" << m.to << " : " << m.score << ")";
}

// Slots first..last inclusive, in order.
std::vector<SlotMove> slots(int first, int last);

// Shared set-up for the move-generation tests.
#pragma once

#include <ostream>
#include <vector>

// Fills the tables the generators and the walker read (keys, attack tables, mvv_lva,
// history_weight). Call before placing a position. The learned ordering tables are left alone:
// they are zero in a fresh process, and clearing 128 MiB per test process is not free.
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

struct MoveGen;
// The record's slots first..last inclusive, in order.
std::vector<SlotMove> slots(const MoveGen& record, int first, int last);
// The same on the test program's game.
std::vector<SlotMove> slots(int first, int last);

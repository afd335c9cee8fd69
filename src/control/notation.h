// Move text out: the coordinates of a move on the real board, for thinking lines, the expected
// reply and every front-end's announcements.
#pragma once

// Coordinate text of a move in the real board's notation (castle codes included), in one static
// buffer overwritten by the next call: "?" for from = 0, unchanged for codes above 132.
const char* move_to_text(int from, int to);

#include "book/book.h"

int book_countdown;
int last_book_move_number;

// Temporary stand-ins until the opening book lands.
int book_probe() { return 0; }
void compile_book() {}

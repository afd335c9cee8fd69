#include "book/book.h"

int book_countdown;
int last_book_move_number;

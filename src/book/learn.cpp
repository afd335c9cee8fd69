#include "book/book.h"

int learn_key[LEARN_ENTRIES];
int learn_score[LEARN_ENTRIES];
int learn_depth[LEARN_ENTRIES];
int learn_from[LEARN_ENTRIES];
int learn_to[LEARN_ENTRIES];

// Temporary stand-ins until the learn files land.
void load_learn_table() {}
void save_learn_table() {}
void maybe_save_learn_table() {}

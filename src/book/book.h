// Opening books and the learned-position table with its files.
#pragma once

extern int book_countdown;
extern int last_book_move_number;

constexpr int LEARN_ENTRIES = 8192;
extern int learn_key[LEARN_ENTRIES];
extern int learn_score[LEARN_ENTRIES];
extern int learn_depth[LEARN_ENTRIES];
extern int learn_from[LEARN_ENTRIES];
extern int learn_to[LEARN_ENTRIES];

int book_probe();
void compile_book();
void load_learn_table();
void save_learn_table();
void maybe_save_learn_table();

// Why a save failed, in the words each place that tells the user uses: a few
// on the table screen's status line, a phrase on standard error.
#pragma once

#include "data/file_write.h"

struct problem_words {
    const char* screen;  // UTF-8 of ASCII, kana and kanji only, for cp932()
    const char* error;   // for a line of standard error
};

const problem_words& words_for(write_problem problem);

// Taking a temporary name beside a file, for the save's new file and for its
// backup alike: names are tried until one is free, and what is made under it
// is noted for a signal handler with every signal held, so that no signal
// ends the program between the two.
#pragma once

#include <signal.h>

#include <cerrno>

#include "data/file_write.h"
#include "data/linux/temp_random.h"

constexpr int TEMP_NAME_TRIES = 100;

// Every signal held until release_signals() with what this gives.
inline sigset_t hold_signals() {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    return before;
}
inline void release_signals(const sigset_t& before) { sigprocmask(SIG_SETMASK, &before, nullptr); }

// Makes something under a free temporary name for base (make(name) gives
// whether it did, with errno EEXIST where the name was taken), then
// note(name), both with signals held. False where no name was taken, name
// then empty.
template <typename make_under, typename note_name>
bool under_temp_name(char (&name)[TEMP_NAME_SIZE], const char* base, make_under make, note_name note) {
    for (int tries = 0; tries < TEMP_NAME_TRIES; ++tries) {
        make_temp_name(name, base, temp_random());
        const sigset_t before = hold_signals();
        const bool made = make(name);
        if (made) note(name);
        release_signals(before);
        if (made) return true;
        if (errno != EEXIST) break;
    }
    name[0] = '\0';
    return false;
}

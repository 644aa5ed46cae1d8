// Every signal held for a moment: what is made under a temporary name is
// noted for a signal handler in the same breath, so that no signal ends the
// program between the two.
#pragma once

#include <signal.h>

#include <cerrno>

// Every signal held until release_signals() with what this gives.
inline sigset_t hold_signals() {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    return before;
}
inline void release_signals(const sigset_t& before) { sigprocmask(SIG_SETMASK, &before, nullptr); }

// make() (true where it made something), then where it did, note(), with
// every signal held: 0, or the errno value of make's failure.
template <typename make_it, typename note_it>
int made_and_noted(make_it make, note_it note) {
    const sigset_t before = hold_signals();
    const bool made = make();
    const int error = made ? 0 : errno;
    if (made) note();
    release_signals(before);
    return error;
}

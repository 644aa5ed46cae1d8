/*
 * Loads the terminfo entry for standard output's terminal just long enough to read its columns and
 * lines.
 */
#include "console/terminal_size.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

bool probe_terminal_size(int& cols, int& rows) {
    int status = 0;
    // Given a status to fill, setupterm returns an error instead of printing one and exiting.
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return false;
    cols = tigetnum("cols");
    rows = tigetnum("lines");
    del_curterm(cur_term);
    return true;
}

// Giving the terminal back: one restore, safe to reach more than once, from
// the normal exit, from exit() anywhere, and from fatal signals.
#pragma once

// Saves the terminal's modes and arranges for restore_terminal() to run at
// exit and on every signal that ends the program, which also removes the
// temporary file of a save under way. Call before curses starts.
void install_terminal_restore();
// Call once curses has started: prepares what a signal handler sends, and
// turns on bracketed paste, which every restore turns off again.
void terminal_restore_ready();
void restore_terminal();

// Giving the console back: one restore, safe to reach more than once and from
// any thread, from the normal exit, from exit() anywhere, from Ctrl-C,
// Ctrl-Break and closing the window, and from crashes; those last also run the
// cleanup of on_ending_signal_cleanup (the new file of a save they cut short).
#pragma once

#include <windows.h>

// How the console was before the program changed it.
struct console_state {
    HANDLE input, screen;  // the screen buffer that was active
    HANDLE own_screen;     // the one the program draws in
    DWORD input_mode;
    UINT input_code_page, output_code_page;
};

// Keeps the state and arranges for restore_console() on every way out. Call
// before the console is changed.
void install_console_restore(const console_state& saved);
void restore_console();
// Whether bracketed paste is on in the program's screen buffer, for the restore to turn off.
void note_bracketed_paste(bool on);
// Whether the pointer is reported as a terminal's sequences there, the same way.
void note_pointer_reports(bool on);

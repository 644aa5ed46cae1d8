// Giving the terminal back: one restore, safe to reach more than once, from
// the normal exit, from exit() anywhere, and from fatal signals.
#pragma once

#include <string_view>

// Arranges for every signal that ends the program to run the cleanup of
// on_ending_signal_cleanup (a save's temporary file removed), and to give the
// terminal back once curses has taken it. For every command, before anything else.
void install_signal_cleanup();
// Saves the terminal's modes and arranges for restore_terminal() to run at
// exit and on those signals. Call before curses starts.
void install_terminal_restore();
// Bracketed paste: a paste then arrives marked as one, never as keys. Terminals
// without it ignore the mode. The terminal's set-up sends PASTE_ON with its
// first output; every restore turns it off again.
constexpr char PASTE_ON[] = "\033[?2004h";
constexpr char PASTE_OFF[] = "\033[?2004l";
// The pointer reported (presses and releases, in the SGR form, which has no
// limit of 223 columns), unless the user left it to the terminal: sent with
// the paste mode, and off again by every restore and suspend.
constexpr char POINTER_ON[] = "\033[?1000h\033[?1006h";
constexpr char POINTER_OFF[] = "\033[?1006l\033[?1000l";

// Call once curses has started: prepares what a signal handler sends, for the
// modes that the set-up sends (modes_on()).
void terminal_restore_ready(bool pointer);
// The modes the terminal is put in while the table screen runs.
std::string_view modes_on();
// Call just before curses' first output goes to the terminal: until then a
// restore gives back the modes alone, as nothing on the screen is curses'.
void terminal_taken();
bool terminal_is_taken();
void restore_terminal();
// Gives the terminal back the modes saved before curses started, sending
// nothing: for a terminal that curses took over and that is refused before
// anything was drawn on it.
void give_back_modes();
// With the terminal's modes as the user had them but for its echo and line
// editing: reads and drops what comes within first_ms, then until nothing
// comes for quiet_ms, and a paste begun to its end mark, for limit_ms at most;
// then drops what is left and puts the modes back.
void drop_terminal_input(int first_ms, int quiet_ms, int limit_ms);
// Writes all of bytes to standard output; safe in a signal handler.
void send_to_terminal(std::string_view bytes);

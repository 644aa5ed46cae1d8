// The platform's terminal and process as the program entry meets them: the
// table screen's backend, and text for the user before and without it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/backend.h"

// What the process asks of the system before anything else: on Linux a write
// past the file size limit fails instead of ending the program, so that a save
// can still clean up and say so, and every signal that ends it runs the cleanup
// of on_ending_signal_cleanup, in every command.
void set_up_process();
// The arguments as UTF-8, whatever the system gave main: Linux passes them as
// they are; Windows reads them again from its UTF-16 command line, since main
// gets them in the ANSI code page, which cannot hold every file name.
void use_utf8_arguments(int& argc, char**& argv);
// Set to anything but empty, the table screen leaves the pointer to the
// terminal, which then selects text with it as it does for any program.
constexpr char NO_POINTER_VARIABLE[] = "ZERARIRI_NO_POINTER";
inline bool pointer_wanted() {
    const char* value = std::getenv(NO_POINTER_VARIABLE);
    return value == nullptr || *value == '\0';
}
// Takes over the terminal for the table screen. On failure returns nullptr and
// says why in error.
console_backend* start_terminal(std::string& error);
// Gives the terminal back as the user had it; safe to call more than once.
void stop_terminal();
// After a leave that asked nothing, once the terminal is given back: reads
// and drops whatever reaches it within LATE_INPUT_MS, then until it is quiet,
// and the rest of a paste begun, to its end mark (at most LATE_INPUT_LIMIT_MS
// in all), so that none of it reaches the program that reads the terminal
// next. Over a slow link the Esc that begins a paste's start mark can arrive
// alone and leave the editor; the shell would then run the pasted lines.
constexpr int LATE_INPUT_MS = 1200, LATE_QUIET_MS = 150, LATE_INPUT_LIMIT_MS = 6000;
void drop_late_input();
// What a signal that ends the program (on Windows: Ctrl-C, Ctrl-Break, closing
// the window, a crash) runs before the terminal is given back; the text it
// returns goes to standard error after. On Linux it runs in a signal handler,
// so it may make only async-signal-safe calls. nullptr runs nothing.
void on_ending_signal(std::string_view (*hook)());
// What that signal also runs to leave no half-done work on disk (the new file
// of a save cut short), set as the program starts. Under the same
// rule: async-signal-safe calls only. nullptr runs nothing.
void on_ending_signal_cleanup(void (*cleanup)());
// For a way out that writes the emergency copy itself (the end of input): an
// ending signal (on Windows: a console event) that comes from
// hold_ending_signals() on waits until release_ending_signals(), once the
// copy, the restore and the line are done, and then ends the program as it
// would have, by its own default. Meanwhile it neither cuts them short nor
// writes a second copy. Returns when none came.
void hold_ending_signals();
void release_ending_signals();
// Text for a person in the charset that text leaves the program in (see
// cp932_to_locale) to out, in the form the user's terminal shows; on Windows,
// in the console's code page where out is a file or a pipe. False when it
// could not be written.
bool print_text(std::FILE* out, std::string_view text);
// Data (a CSV) to out: its bytes unchanged wherever out leads, but for a
// Windows console, which is given it as text.
bool print_data(std::FILE* out, std::string_view bytes);
// Bytes through stream unchanged, where the system would translate line ends.
void use_binary(std::FILE* stream);

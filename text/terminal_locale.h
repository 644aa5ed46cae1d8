// The character encoding the terminal speaks, as the locale says.
#pragma once

// Takes the user's locale. A plain C or POSIX locale is read as UTF-8, since
// that is what today's terminals speak when nothing else is set.
void use_terminal_locale();
// Whether text leaves the program as UTF-8 (always on Windows).
bool output_is_utf8();
// The terminal's column count for a character in that locale (wcwidth), below
// 1 for one it cannot show. Linux only: a Windows console is told what to draw
// in Unicode and measures it itself.
int terminal_width(wchar_t wc);

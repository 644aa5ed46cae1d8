// The character encoding the terminal speaks, as the locale says.
#pragma once

// Takes the user's locale. A plain C or POSIX locale is read as UTF-8, since
// that is what today's terminals speak when nothing else is set.
void use_terminal_locale();

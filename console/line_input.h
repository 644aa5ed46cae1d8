// Typed lines, echoed into the screen model at the cursor.
#pragma once

#include <cstddef>

constexpr std::size_t LINE_BUFFER_SIZE = 100;  // a line of at most 99 bytes and its terminator

// Reads one line into buffer as code page 932 text, NUL-terminated, without
// its newline. The line is echoed at the cursor, which is left after it.
// Backspace takes back the last whole character, Ctrl-U the whole line. A
// character that code page 932 cannot hold, or that would make the line longer
// than 99 bytes, is refused with the bell. Pasted text is typed as it stands,
// its control characters refused too. Returns false, with an
// empty buffer, when input ends before the line does.
bool read_line(char (&buffer)[LINE_BUFFER_SIZE]);

// Typed lines, echoed into the screen model at the cursor.
#pragma once

#include <cstddef>
#include <string_view>

constexpr std::size_t LINE_BUFFER_SIZE = 100;  // a line of at most 99 bytes and its terminator

// Reads one line into buffer as code page 932 text, NUL-terminated, without
// its newline. The line is echoed from the cursor on, and the cursor is left
// after it. Typed characters go in at the line's own cursor, which Left and
// Right move by a character, Home and End to the line's ends; Delete removes
// the character under it, Backspace the one before it, Ctrl-U the whole line.
// Up and F3 put recall (a field's current value) in place of the line, the
// cursor at its end. A character that code page 932 cannot hold, or that would
// make the line longer than 99 bytes, is refused with the bell. Pasted text is
// typed as it stands, its control characters refused too. Returns false, with
// an empty buffer, when input ends before the line does.
bool read_line(char (&buffer)[LINE_BUFFER_SIZE], std::string_view recall = {});

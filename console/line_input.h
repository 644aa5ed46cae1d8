// Typed lines, echoed into the screen model at the cursor.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "console/key_word.h"

constexpr std::size_t LINE_BUFFER_SIZE = 100;  // a line of at most 99 bytes and its terminator

// Reads one line into buffer as code page 932 text, NUL-terminated, without
// its newline. The line starts as initial (a line refused before, for mending),
// the cursor at its end, and is echoed from the screen's cursor on, which is
// left after it. Typed characters go in at the line's own cursor, which Left and
// Right move by a character, Home and End to the line's ends; Delete removes
// the character under it, Backspace the one before it, Ctrl-U the whole line,
// and so does Esc where the line holds text. Up and F3 put recall (a field's
// current value) in place of the line, the cursor at its end. A character
// that code page 932 cannot hold, or that would make the line longer than 99
// bytes, is refused with the bell. Pasted text is typed as it stands, its
// control characters refused too. Returns false, with an empty buffer, when
// the line is given up: Esc on an empty line, or the end of input.
bool read_line(char (&buffer)[LINE_BUFFER_SIZE], std::string_view recall = {}, std::string_view initial = {});

// The keys that edit a line, as the help lists them.
std::vector<key_help> line_key_help();

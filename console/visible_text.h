// Text from outside the program (a file name, a CSV's cells, a data file's
// bytes) as it may reach the terminal in a message: a control character there
// could move the cursor, set the window title or worse.
#pragma once

#include <string>
#include <string_view>

// The text, in the charset text leaves the program in, with each control
// character written as \xNN: the C0 controls (ESC, BEL, CR, ...), DEL, and
// where that charset is UTF-8 the C1 controls U+0080-U+009F (as \x80-\x9f).
// Shift_JIS and EUC-JP never use bytes below 0x20 or DEL inside a character.
std::string visible_text(std::string_view text);

// Text from outside the program (a file name, an option, a CSV's cells, a
// data file's bytes) as it may reach the terminal in a message: a control
// character there could move the cursor, set the window title or worse.
#pragma once

#include <string>
#include <string_view>

// The text, in the charset text leaves the program in, with each control
// character written as \xNN: the C0 controls (ESC, BEL, CR, ...), DEL and the
// C1 controls U+0080-U+009F, and each byte 0x80-0x9F that is no part of a
// character of that charset, which a terminal may take for a C1 control (0x9B
// as CSI). A byte 0x80-0x9F that begins a two-byte Shift_JIS character stays
// where the charset is Shift_JIS; other bytes that form no character stay as
// they are, for the terminal to show as it shows such bytes.
std::string visible_text(std::string_view text);

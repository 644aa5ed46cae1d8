// A text too wide for its place, shortened from its start, as a long file
// name is wherever the screen names one: its end, the file's own name, stays.
#pragma once

#include <string>
#include <string_view>

// What stands for the part left out: three ASCII dots, which every terminal
// shows in three columns in every encoding. The ellipsis character would not
// do: code page 932 holds it as a two-byte character, which EUC-JP and
// Shift_JIS terminals draw two columns wide, while a UTF-8 terminal draws
// U+2026 in one column or in two as its locale and settings say, and the
// program cannot tell which.
inline constexpr std::string_view SHORTENED_MARK = "...";

// Text in code page 932 in at most width columns (one a byte): where it is
// wider, the mark and as much of its end as fits, in whole characters; in a
// width narrower than the mark, as much of the mark as fits.
std::string end_within(std::string_view text, std::size_t width);

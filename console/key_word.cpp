#include "console/key_word.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace {

struct key_row {
    std::uint8_t first_scan;
    std::string_view plain, shifted;
};

// The US keyboard's rows in scan-code order; shifted characters share the scan code.
constexpr key_row keyboard_rows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

constexpr std::array<std::uint8_t, 128> make_ascii_scan() {
    std::array<std::uint8_t, 128> scan{};
    for (const key_row& row : keyboard_rows) {
        for (std::size_t i = 0; i < row.plain.size(); ++i) {
            scan[static_cast<unsigned char>(row.plain[i])] = row.first_scan + i;
            scan[static_cast<unsigned char>(row.shifted[i])] = row.first_scan + i;
        }
    }
    // Control characters come from Ctrl with a letter, and take its scan code.
    for (int c = 1; c <= 26; ++c) scan[c] = scan['a' + c - 1];
    scan[0x1B] = 0x01;  // Esc
    scan['\t'] = 0x0F;
    scan['\r'] = 0x1C;  // Enter
    scan['\n'] = 0x1C;
    scan['\b'] = 0x0E;  // Backspace
    scan[0x7F] = 0x0E;
    scan[' '] = 0x39;
    return scan;
}

constexpr auto ascii_scan = make_ascii_scan();

}  // namespace

std::uint16_t character_key_word(wchar_t c) {
    if (c <= 0 || c >= 0x80) return 0;
    if (c == '\n') return KEY_WORD_ENTER;  // whichever way the terminal sends it
    return static_cast<std::uint16_t>(ascii_scan[c] << 8 | c);
}

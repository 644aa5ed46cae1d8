#include "console/key_word.h"

#include <array>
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

struct special_word {
    special_key key;
    std::uint16_t word;
};

// Keys without a character; the keypad digits are those of Num Lock on,
// with the scan code of the cursor key they share.
// clang-format off
constexpr special_word special_words[] = {
    {special_key::up, 0x4800},       {special_key::down, 0x5000},      {special_key::left, 0x4B00},
    {special_key::right, 0x4D00},    {special_key::home, 0x4700},      {special_key::end, 0x4F00},
    {special_key::page_up, 0x4900},  {special_key::page_down, 0x5100}, {special_key::insert, 0x5200},
    {special_key::del, 0x5300},      {special_key::backspace, 0x0E08}, {special_key::enter, 0x1C0D},
    {special_key::ctrl_home, 0x7700}, {special_key::ctrl_end, 0x7500},
    {special_key::f1, 0x3B00},       {special_key::f2, 0x3C00},        {special_key::f3, 0x3D00},
    {special_key::f4, 0x3E00},       {special_key::f5, 0x3F00},        {special_key::f6, 0x4000},
    {special_key::f7, 0x4100},       {special_key::f8, 0x4200},        {special_key::f9, 0x4300},
    {special_key::f10, 0x4400},      {special_key::f11, 0x8500},       {special_key::f12, 0x8600},
    {special_key::keypad_0, 0x5230}, {special_key::keypad_1, 0x4F31},  {special_key::keypad_2, 0x5032},
    {special_key::keypad_3, 0x5133}, {special_key::keypad_4, 0x4B34},  {special_key::keypad_5, 0x4C35},
    {special_key::keypad_6, 0x4D36}, {special_key::keypad_7, 0x4737},  {special_key::keypad_8, 0x4838},
    {special_key::keypad_9, 0x4939},
};
// clang-format on

}  // namespace

std::uint16_t key_word(const input_event& e) {
    switch (e.kind) {
        case input_event::type::character:
            if (e.pasted || e.ch <= 0 || e.ch >= 0x80) return 0;
            if (e.ch == '\n') return 0x1C0D;  // Enter, whichever way the terminal sends it
            return static_cast<std::uint16_t>(ascii_scan[e.ch] << 8 | e.ch);
        case input_event::type::key:
            for (const special_word& s : special_words) {
                if (s.key == e.key) return s.word;
            }
            return 0;
        case input_event::type::end_of_input:
            return KEY_WORD_ESC;
        case input_event::type::resize:
            return 0;
    }
    return 0;
}

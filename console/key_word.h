// PC key words, the one vocabulary of keys from the decoders to the screens:
// the character code in the low byte, the keyboard scan code in the high
// byte, as the PC BIOS reports a keystroke. A key the PC keyboard has no word
// for, a character outside ASCII and pasted text all have the word 0.
#pragma once

#include <cstdint>
#include <optional>

#include "text/messages.h"

// Keys without a character.
constexpr std::uint16_t KEY_WORD_UP = 0x4800;
constexpr std::uint16_t KEY_WORD_DOWN = 0x5000;
constexpr std::uint16_t KEY_WORD_LEFT = 0x4B00;
constexpr std::uint16_t KEY_WORD_RIGHT = 0x4D00;
constexpr std::uint16_t KEY_WORD_HOME = 0x4700;
constexpr std::uint16_t KEY_WORD_END = 0x4F00;
constexpr std::uint16_t KEY_WORD_PAGE_UP = 0x4900;
constexpr std::uint16_t KEY_WORD_PAGE_DOWN = 0x5100;
constexpr std::uint16_t KEY_WORD_INSERT = 0x5200;
constexpr std::uint16_t KEY_WORD_DELETE = 0x5300;
constexpr std::uint16_t KEY_WORD_CTRL_HOME = 0x7700;
constexpr std::uint16_t KEY_WORD_CTRL_END = 0x7500;
constexpr std::uint16_t KEY_WORD_F1 = 0x3B00;
constexpr std::uint16_t KEY_WORD_F2 = 0x3C00;
constexpr std::uint16_t KEY_WORD_F3 = 0x3D00;
constexpr std::uint16_t KEY_WORD_F4 = 0x3E00;
constexpr std::uint16_t KEY_WORD_F5 = 0x3F00;
constexpr std::uint16_t KEY_WORD_F6 = 0x4000;
constexpr std::uint16_t KEY_WORD_F7 = 0x4100;
constexpr std::uint16_t KEY_WORD_F8 = 0x4200;
constexpr std::uint16_t KEY_WORD_F9 = 0x4300;
constexpr std::uint16_t KEY_WORD_F10 = 0x4400;
constexpr std::uint16_t KEY_WORD_F11 = 0x8500;
constexpr std::uint16_t KEY_WORD_F12 = 0x8600;
// The keypad's digits with Num Lock on: the digit with the scan code of the
// cursor key it shares, so that it moves as that key does.
constexpr std::uint16_t KEY_WORD_KEYPAD_0 = 0x5230;
constexpr std::uint16_t KEY_WORD_KEYPAD_1 = 0x4F31;
constexpr std::uint16_t KEY_WORD_KEYPAD_2 = 0x5032;
constexpr std::uint16_t KEY_WORD_KEYPAD_3 = 0x5133;
constexpr std::uint16_t KEY_WORD_KEYPAD_4 = 0x4B34;
constexpr std::uint16_t KEY_WORD_KEYPAD_5 = 0x4C35;
constexpr std::uint16_t KEY_WORD_KEYPAD_6 = 0x4D36;
constexpr std::uint16_t KEY_WORD_KEYPAD_7 = 0x4737;
constexpr std::uint16_t KEY_WORD_KEYPAD_8 = 0x4838;
constexpr std::uint16_t KEY_WORD_KEYPAD_9 = 0x4939;
// Keys with a character, as typing them gives them.
constexpr std::uint16_t KEY_WORD_ESC = 0x011B;
constexpr std::uint16_t KEY_WORD_ENTER = 0x1C0D;
constexpr std::uint16_t KEY_WORD_BACKSPACE = 0x0E08;
constexpr std::uint16_t KEY_WORD_DEL = 0x0E7F;  // the character DEL, which terminals send for Backspace
constexpr std::uint16_t KEY_WORD_SPACE = 0x3920;
constexpr std::uint16_t KEY_WORD_CTRL_L = 0x260C;
constexpr std::uint16_t KEY_WORD_CTRL_R = 0x1312;
constexpr std::uint16_t KEY_WORD_CTRL_S = 0x1F13;
constexpr std::uint16_t KEY_WORD_CTRL_U = 0x1615;

constexpr std::uint8_t key_char(std::uint16_t word) { return word & 0xFF; }
constexpr std::uint8_t key_scan(std::uint16_t word) { return word >> 8; }

// The key word of a typed character: an ASCII one with the scan code of its
// key on the US keyboard, a control character that of Ctrl with its letter;
// 0 for any other.
std::uint16_t character_key_word(wchar_t c);

// A key as the help and the manual page name it ("Ctrl-S", "PageUp", "s"),
// and what it does, where it begins a line of the help; nothing where it
// shares the line of the key before it.
struct key_help {
    const char* name;
    std::optional<msg> does;
};

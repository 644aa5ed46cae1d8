// PC key words: the character code in the low byte, the keyboard scan code in
// the high byte, as the PC BIOS reports a keystroke.
#pragma once

#include <cstdint>

#include "console/input_event.h"

constexpr std::uint8_t SCAN_UP = 0x48;
constexpr std::uint8_t SCAN_DOWN = 0x50;
constexpr std::uint8_t SCAN_LEFT = 0x4B;
constexpr std::uint8_t SCAN_RIGHT = 0x4D;
constexpr std::uint8_t SCAN_HOME = 0x47;
constexpr std::uint8_t SCAN_END = 0x4F;
constexpr std::uint8_t SCAN_PAGE_UP = 0x49;
constexpr std::uint8_t SCAN_PAGE_DOWN = 0x51;
constexpr std::uint8_t SCAN_CTRL_HOME = 0x77;
constexpr std::uint8_t SCAN_CTRL_END = 0x75;
constexpr std::uint8_t SCAN_F2 = 0x3C;
constexpr std::uint16_t KEY_WORD_ESC = 0x011B;

constexpr std::uint8_t key_char(std::uint16_t word) { return word & 0xFF; }
constexpr std::uint8_t key_scan(std::uint16_t word) { return word >> 8; }

// The key word a PC would report for a keystroke, or 0 for one it has no word
// for. A character outside ASCII has no scan code; its word is 0, as is
// that of pasted text, which is no keystroke. The end of
// input reads as Esc, so that every screen leaves by its own way out.
std::uint16_t key_word(const input_event& e);

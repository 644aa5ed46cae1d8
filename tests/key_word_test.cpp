#include <gtest/gtest.h>

#include "console/input_event.h"

namespace {

struct key_case {
    input_event event;
    std::uint16_t word;
};

// A typed character comes with the word of its key on a PC keyboard; what
// the PC has no word for comes with 0.
TEST(KeyWord, TypedCharactersComeWithPcKeyWords) {
    const key_case cases[] = {
        {input_event::character(L'\x1b'), 0x011B},
        {input_event::character(L' '), 0x3920},
        {input_event::character(L's'), 0x1F73},
        {input_event::character(L'S'), 0x1F53},
        {input_event::character(L'1'), 0x0231},
        {input_event::character(L'2'), 0x0332},
        {input_event::character(L'8'), 0x0938},  // the top-row 8 is not Up
        {input_event::character(L'/'), 0x352F},
        {input_event::character(L'\r'), 0x1C0D},
        {input_event::character(L'\n'), 0x1C0D},
        {input_event::character(L'\b'), 0x0E08},
        {input_event::character(L'\x7f'), 0x0E7F},
        {input_event::character(L'\x13'), 0x1F13},  // Ctrl-S
        {input_event::character(L'\0'), 0x0000},
        {input_event::character(static_cast<wchar_t>(-1)), 0x0000},
        {input_event::character(L'あ'), 0x0000},
        {input_event::character(L's').as_pasted(), 0x0000},  // pasted text is no keystroke
        {input_event::of_key(KEY_WORD_DELETE).as_pasted(), 0x0000},
        {input_event::end(), 0x0000},  // the console reads it as Esc
        {input_event::resized(), 0x0000},
    };
    for (const key_case& c : cases) {
        EXPECT_EQ(c.event.word, c.word) << "character " << static_cast<int>(c.event.ch);
    }
}

}  // namespace

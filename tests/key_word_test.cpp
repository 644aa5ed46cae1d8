#include <gtest/gtest.h>

#include "console/key_word.h"

namespace {

struct key_case {
    input_event event;
    std::uint16_t word;
};

TEST(KeyWord, KeystrokesBecomePcKeyWords) {
    const key_case cases[] = {
        {input_event::of_key(special_key::up), 0x4800},
        {input_event::of_key(special_key::down), 0x5000},
        {input_event::of_key(special_key::left), 0x4B00},
        {input_event::of_key(special_key::right), 0x4D00},
        {input_event::of_key(special_key::keypad_8), 0x4838},  // Num Lock on: '8' with the Up scan code
        {input_event::of_key(special_key::keypad_2), 0x5032},
        {input_event::of_key(special_key::del), 0x5300},      // no character: not an S
        {input_event::of_key(special_key::other), 0x0000},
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
        {input_event::character(L'\x13'), 0x1F13},  // Ctrl-S
        {input_event::character(L'あ'), 0x0000},
        {input_event::end(), 0x011B},
        {input_event::resized(), 0x0000},
    };
    for (const key_case& c : cases) {
        EXPECT_EQ(key_word(c.event), c.word)
            << "character " << static_cast<int>(c.event.ch) << " key " << static_cast<int>(c.event.key);
    }
}

}  // namespace

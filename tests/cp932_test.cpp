#include <gtest/gtest.h>

#include <string>

#include "text/cp932.h"
#include "text/shortened.h"

// Each system converts with its own tables (iconv, Windows' code page 932):
// these cases hold the two to the same answers.
namespace {

std::string encoded(wchar_t wc) {
    char out[2];
    const int n = wide_to_cp932(wc, out);
    return std::string(out, n);
}

TEST(Cp932, TypedCharactersTheirLookAlikesAndRefusals) {
    struct encode_case {
        wchar_t typed;
        const char* bytes;  // empty where code page 932 has no such character
    };
    // clang-format off
    const encode_case cases[] = {
        {L'A', "A"},         {0x5965, "\x89\x9C"},  // 奥
        {0xFF71, "\xB1"},    // half-width katakana
        {0x2460, "\x87\x40"},  // circled one, a PC addition
        {0xE000, "\xF0\x40"},  // the first character of the user-defined area
        {0xFF5E, "\x81\x60"}, {0x301C, "\x81\x60"},  // wave dash, and what input methods send for it
        {0xFF0D, "\x81\x7C"}, {0x2212, "\x81\x7C"},  // minus
        {0x2225, "\x81\x61"}, {0x2016, "\x81\x61"},  // double vertical line
        {0x2015, "\x81\x5C"}, {0x2014, "\x81\x5C"},  // dash
        {0x00A2, "\x81\x91"}, {0x00A3, "\x81\x92"}, {0x00AC, "\x81\xCA"},
        {0x00A5, "\\"},      {0x203E, "~"},
        {0x20AC, ""},        {0x00E9, ""},  // euro sign, e with acute
        {0x0080, ""},        {0x00A0, ""},  {0xF8F0, ""},
        {0xD83D, ""},        // the first half of a character beyond 16 bits
        {0, ""},
    };
    // clang-format on
    for (const encode_case& c : cases) {
        EXPECT_EQ(encoded(c.typed), c.bytes) << "U+" << std::hex << static_cast<unsigned>(c.typed);
    }
}

TEST(Cp932, PairsToUnicode) {
    struct decode_case {
        unsigned char lead, trail;
        wchar_t wc;  // 0 where the pair forms no character
    };
    const decode_case cases[] = {
        {0x89, 0x9C, 0x5965}, {0x81, 0x60, 0xFF5E}, {0x81, 0x5C, 0x2015}, {0x81, 0x7C, 0xFF0D},
        {0x87, 0x40, 0x2460}, {0xED, 0x40, 0x7E8A}, {0xFA, 0x40, 0x2170}, {0xF0, 0x40, 0xE000},
        {0x85, 0x40, 0},      {0x89, 0x3F, 0},      {0x41, 0x41, 0},      {0x89, 0x7F, 0},
    };
    for (const decode_case& c : cases) {
        EXPECT_EQ(cp932_to_wide(c.lead, c.trail), c.wc) << std::hex << int{c.lead} << " " << int{c.trail};
    }
}

TEST(Cp932, TextToUnicodeAndToTheOutputCharset) {
    const std::string bytes = cp932("奥羽|ｱ") + "\n\x01\x85\x40\x89";
    EXPECT_EQ(cp932_to_unicode(bytes), L"\x5965\x7FBD|\xFF71\n??@?");
    EXPECT_EQ(cp932_to_locale(bytes), "奥羽|ｱ\n??@?");  // the tests' locale is UTF-8
    EXPECT_EQ(cp932("伊達 政宗"), "\x88\xC9\x92\x42\x20\x90\xAD\x8F\x40");
}

// A long name gives way from its start, by whole characters, to the one mark
// every place that shortens a name puts before what stays.
TEST(Cp932, TextShortenedFromItsStartKeepsItsEndInWholeCharacters) {
    const struct {
        std::string text;  // UTF-8
        std::size_t width;
        std::string shortened;
    } cases[] = {
        {"rida.ini", 8, "rida.ini"},                // fits: as it is
        {"mods/rida.ini", 12, ".../rida.ini"},      // ASCII: the mark and the last 9
        {"mods/rida.ini", 3, "..."},                // room for the mark alone
        {"mods/rida.ini", 2, ".."},                 // not even for that: never wider than asked
        {"mods/rida.ini", 0, ""},                   //
        {"日本語/rida.ini", 14, "...語/rida.ini"},  // a kanji of two columns kept whole
        {"日本語/rida.ini", 13, ".../rida.ini"},    // ... or left out whole, one column spare
        {"日本ｱｲｳ", 6, "...ｱｲｳ"},                   // half-width kana: one column each
        {"a亜亜", 4, "..."},                        // 亜's second byte looks like a first
        {"a亜亜", 5, "a亜亜"},
    };
    for (const auto& c : cases) {
        const std::string shortened = end_within(cp932(c.text), c.width);
        EXPECT_EQ(shortened, cp932(c.shortened)) << c.text << " in " << c.width;
        EXPECT_LE(shortened.size(), c.width) << c.text;
    }
}

}  // namespace

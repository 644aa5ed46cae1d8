#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/entry_rules.h"
#include "data/name_text.h"

namespace {

const field_def& PROVINCE_NAME = field_table[0];
const field_def& DAIMYO_NAME = field_table[8];

TEST(EntryRules, NamesAreOneToTheLimitOfWholeCharactersWithoutControlBytes) {
    struct name_case {
        const field_def& field;
        std::string bytes;
        name_faults faults;
    } cases[] = {
        {PROVINCE_NAME, "\x89\x9C\x89\x48", {}},  // 奥羽
        {PROVINCE_NAME, "ABCDEFGH", {}},
        {PROVINCE_NAME, "ABCDEFGHI", {.too_long = true}},
        {DAIMYO_NAME, "ABCDEFGHIJK", {}},
        {DAIMYO_NAME, "ABCDEFGHIJKL", {.too_long = true}},
        {PROVINCE_NAME, "", {.empty = true}},
        {PROVINCE_NAME, "\xB1\xB2", {}},  // half-width katakana
        {PROVINCE_NAME, "A\tB", {.control = true}},
        {PROVINCE_NAME, "A\x7F", {.control = true}},
        {PROVINCE_NAME, "\x89", {.invalid = true}},      // a first byte alone
        {PROVINCE_NAME, "\x85\x40", {.invalid = true}},  // a pair assigned nothing
        {PROVINCE_NAME, "\x80\xA0\xFD", {.invalid = true}},
        {PROVINCE_NAME, "\x89\x0A", {.control = true, .invalid = true}},
    };
    for (const name_case& c : cases) {
        const name_faults f = check_name(c.field, c.bytes);
        EXPECT_EQ(f.control, c.faults.control) << c.bytes;
        EXPECT_EQ(f.invalid, c.faults.invalid) << c.bytes;
        EXPECT_EQ(f.empty, c.faults.empty) << c.bytes;
        EXPECT_EQ(f.too_long, c.faults.too_long) << c.bytes;
        EXPECT_EQ(f.any(), c.faults.control || c.faults.invalid || c.faults.empty || c.faults.too_long) << c.bytes;
    }
}

TEST(EntryRules, NumbersAreOneToTheLimit) {
    for (const long n : {1L, 999L}) EXPECT_TRUE(number_fits(field_table[1], n)) << n;
    for (const long n : {0L, -1L, 1000L, 65537L}) EXPECT_FALSE(number_fits(field_table[11], n)) << n;
}

// A CSV cell is a number only as a whole: what the typed reading would take
// from the front of a line is no number here.
TEST(EntryRules, WholeNumbersHaveNothingBesideTheirSignAndDigits) {
    const struct {
        const char* text;
        std::optional<long> value;
    } cases[] = {
        {"120", 120},
        {"+7", 7},
        {"-5", -5},
        {"007", 7},
        {"\x82\x50\x82\x51", 12},  // １２
        {"1000001", SATURATED_NUMBER},
        {"4294967296", SATURATED_NUMBER},  // past 32 bits, where long is that wide
        {"99999999999999999999999", SATURATED_NUMBER},
        {"-99999999999999999999999", -SATURATED_NUMBER},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_number(c.text, number_text::whole), c.value) << '"' << c.text << '"';
}

TEST(EntryRules, FullWidthDigitsAndSignsFoldToAscii) {
    const struct {
        std::string cp932, folded;
    } cases[] = {
        {"\x82\x50\x82\x51\x82\x4F", "120"},       // １２０
        {"\x81\x7B\x82\x56", "+7"},                // ＋７
        {"\x81\x7C\x82\x54", "-5"},                // －５
        {"\x82\x58 9", "9 9"},                     // ９, then ASCII as it is
        {"\x81\x40\x82\x60", "\x81\x40\x82\x60"},  // an ideographic space and Ａ stay
        {"\x81\x82\x4F", "\x81\x82\x4F"},          // 0x82 as a second byte: 0x82 0x4F is no ０ there
        {"\x82\x50\x82", "1\x82"},                 // a first byte alone at the end
    };
    for (const auto& c : cases) EXPECT_EQ(fold_full_width_number(c.cp932), c.folded) << c.cp932;
}

TEST(NameText, BytesThatAreNoCharacterBecomeReplacementCharacters) {
    EXPECT_EQ(name_to_utf8("\x89\x9C\x89\x48"), "奥羽");
    EXPECT_EQ(name_to_utf8("\xB1 A"), "ｱ A");
    EXPECT_EQ(name_to_utf8("A\x01\x85\x40\x89"), "A\uFFFD\uFFFD\uFFFD");  // control, unassigned pair, lone first byte
}

TEST(NameText, TextBecomesBytesAsTypingGivesThem) {
    struct text_case {
        std::string utf8;
        text_fault fault;
        std::string bytes;
    } cases[] = {
        {"奥羽", text_fault::none, "\x89\x9C\x89\x48"},
        {"〜", text_fault::none, "\x81\x60"},  // the wave dash input methods send
        {"a\tb", text_fault::none, "a\tb"},    // left for the entry rules to refuse
        {"\uFFFD", text_fault::not_encodable, ""},
        {"😀", text_fault::not_encodable, ""},
        {"\xC3", text_fault::not_utf8, ""},
        {"\xC0\x80", text_fault::not_utf8, ""},      // overlong
        {"\xED\xA0\x80", text_fault::not_utf8, ""},  // a surrogate
    };
    for (const text_case& c : cases) {
        std::string bytes;
        EXPECT_EQ(utf8_to_name(c.utf8, bytes), c.fault) << c.utf8;
        if (c.fault == text_fault::none) {
            EXPECT_EQ(bytes, c.bytes) << c.utf8;
        }
    }
}

TEST(EntryRules, FullWidthDigitsAndSignsFoldToASCII) {
    const struct {
        std::string cp932, folded;
    } cases[] = {
        {"\x82\x4F\x82\x50\x82\x58", "019"},  // ０１９
        {"\x81\x7B\x82\x53\x81\x7C", "+4-"},  // ＋４－
        {" 42\x81\x40", " 42\x81\x40"},       // blanks, the ideographic one too, stay
        {"\x82\x60\x82\x4F",
         "\x82\x60"
         "0"},  // Ａ stays
        {"\x81\x82\x4F",
         "\x81\x82"
         "O"},             // 0x82 as a second byte begins nothing
        {"\x82", "\x82"},  // a first byte alone
        {"\xB1\x82\x4F",
         "\xB1"
         "0"},  // after a half-width katakana
    };
    for (const auto& c : cases) EXPECT_EQ(fold_full_width_number(c.cp932), c.folded) << c.cp932;
}

}  // namespace

// The links rule, which the import and --check both apply.
TEST(EntryRules, ALinkNamesAnotherOfTheSixteenProvinces) {
    const struct {
        int r;
        char32_t letter;
        link_fault fault;
    } cases[] = {
        {0, 'B', link_fault::none},         {0, 'P', link_fault::none},          {15, 'A', link_fault::none},
        {0, 'A', link_fault::own_province}, {15, 'P', link_fault::own_province}, {0, '@', link_fault::no_province},
        {0, 'Q', link_fault::no_province},  {0, 'b', link_fault::no_province},   {0, U'あ', link_fault::no_province},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_link(c.r, c.letter), c.fault) << c.r << " " << static_cast<unsigned>(c.letter);
    }
}

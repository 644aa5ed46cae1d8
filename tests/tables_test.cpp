/*
 * Checks the built-in province and daimyo tables against values written out by hand, and the
 * functions that store into them byte by byte. The tables are globals that the tests overwrite, so
 * the fixture refills them with the defaults before each of its tests. Fields are addressed by a
 * field index and an entry index, and the last test pins the field table that gives each index its
 * record, offset, kind and limits. Many checks look at raw bytes, because what lies behind a
 * name's terminator counts as data too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "data/fields.h"
#include "data/table_origin.h"
#include "data/tables.h"
#include "text/cp932.h"

namespace {

// The built-in scenario, transcribed independently of the program's own table:
// name, gold, rice, town, kokudaka, loyalty, troops, training, word_34, word_36, links, word_88.
const char* const province_rows[ENTRY_COUNT] = {
    "奥羽 42 52 36 42 48 62 40 0 0 BC 1",     "岩城 32 24 24 28 30 30 43 0 1 ACDEHI 1",
    "羽前 38 49 40 52 45 53 52 0 2 ABI 1",    "武蔵 72 76 70 64 75 76 71 0 3 BEFH 1",
    "安房 54 34 30 31 22 22 40 0 4 BD 1",     "駿河 64 72 65 77 72 92 70 0 5 DGH 1",
    "三河 64 65 60 68 67 88 60 0 6 FHL 1",    "甲斐信濃 76 102 80 86 72 110 82 0 7 BDFGIJL 1",
    "越後 79 103 68 79 80 100 81 0 8 BCHJ 1", "加賀 64 68 70 82 82 56 74 0 9 HIKLO 1",
    "能登 33 24 26 32 38 20 32 0 10 JO 1",    "尾張 82 104 80 80 62 101 75 0 11 GHJMNO 1",
    "伊賀 35 42 38 40 38 20 50 0 12 LNP 1",   "山城 62 68 64 42 38 45 43 0 13 LMOP 1",
    "越前 45 62 53 50 52 53 52 0 14 JKLN 1",  "摂津 64 91 72 70 77 81 65 0 15 MN 1",
};

// name length in bytes, politics, combat, charisma.
const int daimyo_rows[ENTRY_COUNT][4] = {
    {9, 67, 76, 60}, {9, 43, 54, 35}, {9, 43, 54, 41}, {9, 83, 74, 72},  {9, 53, 42, 58}, {9, 86, 87, 80},
    {9, 86, 82, 78}, {9, 92, 94, 91}, {9, 72, 96, 89}, {11, 70, 78, 80}, {9, 34, 24, 50}, {9, 96, 95, 86},
    {9, 53, 42, 45}, {9, 47, 63, 60}, {9, 63, 44, 35}, {9, 73, 72, 69},
};

// A text field holds its text and nothing but zeros after it.
void expect_text_field(const char* field, std::size_t size, const std::string& text) {
    // Strictly less, so at least one zero must follow the text. A failed ASSERT returns from this
    // helper only; the calling test goes on.
    ASSERT_LT(text.size(), size);
    EXPECT_EQ(std::string(field, text.size()), text);
    for (std::size_t i = text.size(); i < size; ++i) EXPECT_EQ(field[i], 0) << "byte " << i;
}

class Tables : public testing::Test {
protected:
    void SetUp() override { set_default_tables(); }
};

TEST_F(Tables, WordsAreLittleEndianSigned) {
    province_table[0].gold = -2;
    province_table[0].rice = 0x1234;
    // Unsigned bytes, because a plain char holding 0xFE may compare as -2. As a 16-bit word -2 is
    // 0xFFFE, so FE comes first, at the offset of gold, and FF after it.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&province_table[0]);
    EXPECT_EQ(bytes[20], 0xFE);
    EXPECT_EQ(bytes[21], 0xFF);
    EXPECT_EQ(bytes[22], 0x34);
    EXPECT_EQ(bytes[23], 0x12);
    EXPECT_EQ(std::int16_t{province_table[0].gold}, -2);
}

TEST_F(Tables, DefaultProvincesAreTheBuiltInScenario) {
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        SCOPED_TRACE(province_rows[i]);
        std::istringstream row(province_rows[i]);
        std::string name, links;
        int n[9], word_88;
        // Reading by blanks works only while no column is empty: a row without links would move
        // word_88 into links.
        row >> name >> n[0] >> n[1] >> n[2] >> n[3] >> n[4] >> n[5] >> n[6] >> n[7] >> n[8] >> links >> word_88;
        const province& p = province_table[i];
        expect_text_field(p.name, sizeof p.name, cp932(name));
        // Same order as the numeric columns of province_rows, since k indexes both.
        const le16 words[9] = {p.gold,   p.rice,     p.town,    p.kokudaka, p.loyalty,
                               p.troops, p.training, p.word_34, p.word_36};
        for (int k = 0; k < 9; ++k) EXPECT_EQ(std::int16_t{words[k]}, n[k]) << "word " << k;
        expect_text_field(p.links, sizeof p.links, links);
        EXPECT_EQ(std::int16_t{p.word_88}, word_88);
    }
}

TEST_F(Tables, DefaultLinksAreSymmetric) {
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        for (const char* l = province_table[i].links; *l; ++l) {
            const int j = *l - 'A';
            // Must stop the test here, as j indexes the table on the next line. It also rejects a
            // province linked to itself.
            ASSERT_TRUE(j >= 0 && j < ENTRY_COUNT && j != i);
            // For example entry 0 lists B, which is entry 1, and the links of entry 1, ACDEHI,
            // hold the A that leads back.
            EXPECT_NE(std::strchr(province_table[j].links, 'A' + i), nullptr) << i << " -> " << j;
        }
    }
}

TEST_F(Tables, DefaultDaimyoHaveFamilyNameSpaceGivenName) {
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        const daimyo& d = daimyo_table[i];
        const std::size_t length = std::strlen(d.name);
        EXPECT_EQ(length, static_cast<std::size_t>(daimyo_rows[i][0])) << "entry " << i;
        // The text is the field's own, so what this adds is that zeros fill the rest of the field.
        expect_text_field(d.name, sizeof d.name, std::string(d.name, length));
        // Kanji are two bytes each: a family name of two (three for entry 9), then the given name of two.
        const std::size_t space = i == 9 ? 6 : 4;
        EXPECT_EQ(d.name[space], ' ') << "entry " << i;
        for (std::size_t k = 0; k < length; k += 2) {
            // Steps over the one-byte space to stay on first bytes: with the space at 4 the bytes
            // checked are 0, 2, 5 and 7.
            if (k == space) ++k;
            EXPECT_TRUE(is_lead_byte(static_cast<unsigned char>(d.name[k]))) << "entry " << i << " byte " << k;
        }
        EXPECT_EQ(std::int16_t{d.politics}, daimyo_rows[i][1]);
        EXPECT_EQ(std::int16_t{d.combat}, daimyo_rows[i][2]);
        EXPECT_EQ(std::int16_t{d.charisma}, daimyo_rows[i][3]);
    }
}

TEST_F(Tables, ShorterNameKeepsTheOldTailBehindItsTerminator) {
    // Takes the full field by length, as the bytes behind the terminator are compared below.
    const std::string before(province_table[7].name, NAME_SIZE);
    ASSERT_EQ(std::string(before.data(), 8), cp932("甲斐信濃"));
    store_name(0, 7, "AB");
    const std::string after(province_table[7].name, NAME_SIZE);
    EXPECT_EQ(after.substr(0, 3), std::string("AB\0", 3));
    // The new text and its terminator cover bytes 0 to 2, so byte 3, the second half of the old
    // second character, is the first one kept.
    EXPECT_EQ(after.substr(3), before.substr(3));
}

TEST_F(Tables, StoresReachTheirOwnFieldOnly) {
    unsigned char before[sizeof daimyo_table];
    std::memcpy(before, daimyo_table, sizeof before);
    store_number(10, 3, 123);
    EXPECT_EQ(std::int16_t{daimyo_table[3].combat}, 123);
    unsigned char after[sizeof daimyo_table];
    std::memcpy(after, daimyo_table, sizeof after);
    for (std::size_t i = 0; i < sizeof after; ++i) {
        // Records are 26 bytes and combat is at offset 22, so entry 3 has it in bytes 100 and 101.
        if (i != 3 * 26 + 22 && i != 3 * 26 + 23) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    // Five kanji and a space make 11 bytes, the longest daimyo name allowed; politics, the next
    // field, must keep its 73.
    store_name(8, 15, cp932("山田 太郎一"));
    EXPECT_EQ(std::string(daimyo_table[15].name), cp932("山田 太郎一"));
    EXPECT_EQ(std::int16_t{daimyo_table[15].politics}, 73);
}

// A change is seen in either table, in any field and any entry, and goes
// again once the old bytes are back: the two tables lie apart in memory.
TEST_F(Tables, AChangeToAnyFieldIsUnsavedUntilItIsUndone) {
    table_file file;
    set_table_origin(file, table_source::built_in);
    for (int f = 0; f < FIELD_COUNT; ++f) {
        for (const int r : {0, ENTRY_COUNT - 1}) {
            SCOPED_TRACE("field " + std::to_string(f) + ", entry " + std::to_string(r));
            // A copy of the field's bytes, not just its text: storing "X" leaves the old tail in
            // place, so only the image can undo it exactly.
            const std::string before(field_image(f, r));
            if (field_table[f].kind == field_kind::name) {
                store_name(f, r, "X");
            } else {
                // The sum is an int and is cast back to the stored width; the built-in values are
                // far too small to overflow.
                store_number(f, r, static_cast<std::int16_t>(stored_number(f, r) + 1));
            }
            EXPECT_TRUE(tables_changed(file));
            EXPECT_TRUE(field_changed(file, f, r));
            store_field_image(f, r, before);
            // Also shows that the next round starts from unchanged tables.
            EXPECT_FALSE(tables_changed(file));
        }
    }
}

TEST(FieldTable, FieldsInScreenOrder) {
    // Offsets count from the start of a record, so they begin again at 0 with field 8, the first
    // of the daimyo.
    const std::size_t offsets[FIELD_COUNT] = {0, 20, 22, 24, 26, 28, 30, 32, 0, 20, 22, 24};
    for (int f = 0; f < FIELD_COUNT; ++f) {
        const field_def& d = field_table[f];
        EXPECT_EQ(d.offset, offsets[f]) << "field " << f;
        EXPECT_EQ(d.record, f < 8 ? field_record::province : field_record::daimyo) << "field " << f;
        const bool is_name = f == 0 || f == 8;
        EXPECT_EQ(d.kind, is_name ? field_kind::name : field_kind::number) << "field " << f;
        EXPECT_EQ(d.min, 1) << "field " << f;
        // For names the limit is in bytes, not characters: 8 is four kanji.
        EXPECT_EQ(d.max, f == 0 ? 8 : f == 8 ? 11 : 999) << "field " << f;
    }
}

}  // namespace

/*
 * Builds the scenario that is compiled into the program. Two constant tables, with a row for each
 * entry, are copied field by field into a scenario image, which is then handed to set_tables as a
 * whole. The tables run in step: row i of both fills entry i of the image, and 'A' plus i is the
 * letter by which other rows link to that province. Names pass through cp932 on their way into the
 * fixed-size fields.
 */
#include <algorithm>
#include <cstring>
#include <string_view>

#include "data/scenario_image.h"
#include "data/tables.h"
#include "text/cp932.h"

namespace {

struct province_default {
    std::string_view name;
    std::int16_t gold, rice, town, kokudaka, loyalty, troops, training, word_34, word_36;
    std::string_view links;
    std::int16_t word_88;
};

struct daimyo_default {
    std::string_view name;
    std::int16_t politics, combat, charisma;
};

// Links go both ways: row A lists B and C, and both of those list A. Changing the letters of one
// row therefore needs the matching change in the other row. In each row word_36 equals the row
// number, counted from 0.
constexpr province_default province_defaults[ENTRY_COUNT] = {
    {"奥羽", 42, 52, 36, 42, 48, 62, 40, 0, 0, "BC", 1},
    {"岩城", 32, 24, 24, 28, 30, 30, 43, 0, 1, "ACDEHI", 1},
    {"羽前", 38, 49, 40, 52, 45, 53, 52, 0, 2, "ABI", 1},
    {"武蔵", 72, 76, 70, 64, 75, 76, 71, 0, 3, "BEFH", 1},
    {"安房", 54, 34, 30, 31, 22, 22, 40, 0, 4, "BD", 1},
    {"駿河", 64, 72, 65, 77, 72, 92, 70, 0, 5, "DGH", 1},
    {"三河", 64, 65, 60, 68, 67, 88, 60, 0, 6, "FHL", 1},
    {"甲斐信濃", 76, 102, 80, 86, 72, 110, 82, 0, 7, "BDFGIJL", 1},
    {"越後", 79, 103, 68, 79, 80, 100, 81, 0, 8, "BCHJ", 1},
    {"加賀", 64, 68, 70, 82, 82, 56, 74, 0, 9, "HIKLO", 1},
    {"能登", 33, 24, 26, 32, 38, 20, 32, 0, 10, "JO", 1},
    {"尾張", 82, 104, 80, 80, 62, 101, 75, 0, 11, "GHJMNO", 1},
    {"伊賀", 35, 42, 38, 40, 38, 20, 50, 0, 12, "LNP", 1},
    {"山城", 62, 68, 64, 42, 38, 45, 43, 0, 13, "LMOP", 1},
    {"越前", 45, 62, 53, 50, 52, 53, 52, 0, 14, "JKLN", 1},
    {"摂津", 64, 91, 72, 70, 77, 81, 65, 0, 15, "MN", 1},
};

// clang-format off
constexpr daimyo_default daimyo_defaults[ENTRY_COUNT] = {
    {"伊達 政宗", 67, 76, 60},
    {"岩城 親隆", 43, 54, 35},
    {"最上 義光", 43, 54, 41},
    {"北条 氏康", 83, 74, 72},
    {"里見 義堯", 53, 42, 58},
    {"今川 義元", 86, 87, 80},
    {"徳川 家康", 86, 82, 78},
    {"武田 信玄", 92, 94, 91},
    {"上杉 謙信", 72, 96, 89},
    {"佐々木 義賢", 70, 78, 80},
    {"畠山 義続", 34, 24, 50},
    {"織田 信長", 96, 95, 86},
    {"服部 保長", 53, 42, 45},
    {"足利 義輝", 47, 63, 60},
    {"朝倉 義景", 63, 44, 35},
    {"三好 長慶", 73, 72, 69},
};
// clang-format on

// Copies text into a fixed field; every byte after it is zero.
template <std::size_t N>
void set_text(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    // At most N - 1 bytes are copied, so the last byte stays zero and ends the text. A longer text
    // would be cut by bytes, even in the middle of a two-byte character.
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

scenario_image built_in_scenario() {
    scenario_image image{};
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        const province_default& d = province_defaults[i];
        province& p = image.provinces[i];
        set_text(p.name, cp932(d.name));
        p.gold = d.gold;
        p.rice = d.rice;
        p.town = d.town;
        p.kokudaka = d.kokudaka;
        p.loyalty = d.loyalty;
        p.troops = d.troops;
        p.training = d.training;
        p.word_34 = d.word_34;
        p.word_36 = d.word_36;
        set_text(p.links, d.links);
        p.word_88 = d.word_88;

        const daimyo_default& e = daimyo_defaults[i];
        daimyo& m = image.daimyos[i];
        set_text(m.name, cp932(e.name));
        m.politics = e.politics;
        m.combat = e.combat;
        m.charisma = e.charisma;
    }
    return image;
}

// Sets the tables only; unlike use_data_file_image, it does not record where they come from.
void set_default_tables() { set_tables(built_in_scenario()); }

// --export, --import and --check, run as the real program in a folder of its own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "attribute_helpers.h"
#include "console/terminal.h"
#include "data/file_write.h"
#include "data/linux/file_calls.h"
#include "data/scenario_image.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "editor/scenario_csv.h"
#include "editor/text_commands.h"
#include "linux/forked_child.h"
#include "text/cp932.h"
#include "text/messages.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

void put(std::string& image, std::size_t offset, std::string_view bytes) { image.replace(offset, bytes.size(), bytes); }
void put_word(std::string& image, std::size_t offset, int value) {
    put(image, offset, std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)});
}

constexpr std::size_t province_at(int r) { return 90 * r; }
constexpr std::size_t daimyo_at(int r) { return PROVINCE_TABLE_SIZE + 26 * r; }
constexpr std::size_t GOLD = 20, RICE = 22, WORD_34 = 34, WORD_36 = 36, LINKS = 38, WORD_88 = 88;
constexpr std::size_t COMBAT = 22;

// The defaults, with what a hand-edited or damaged file may hold: a short name
// with the old one's tail behind its terminator, numbers out of range, names
// of bytes that are no characters, a name with no terminator at all, links
// that name no province or have no terminator, the game's values at their ends.
std::string crafted_image() {
    set_default_tables();
    std::string image = tables_image();
    put(image, province_at(0), std::string("AB\0", 3));  // 奥羽's second character stays behind
    put_word(image, province_at(1) + GOLD, -5);
    put_word(image, province_at(2) + RICE, 1200);
    put(image, daimyo_at(3), std::string("\x85\x40\x01X\0", 5));
    put(image, province_at(4), "ABCDEFGHIJKLMNOPQRST");
    put(image, province_at(2) + LINKS,
        std::string("Z\x01"
                    "aBB\0",
                    6));
    put(image, province_at(15) + LINKS, "MN" + std::string(48, 'M'));
    put_word(image, province_at(0) + WORD_34, -32768);
    put_word(image, province_at(1) + WORD_88, 32767);
    put_word(image, province_at(3) + WORD_36, -1);
    return image;
}

// Runs the program in the current folder with input on standard input.
// in_child sets the child up further just before the program starts; it may
// end the child with CHILD_SKIPPED where it cannot.
child_result run(const std::vector<std::string>& args, std::string_view input = "", void (*in_child)() = nullptr) {
    return run_child(
        [&]() -> int {
            setenv("LC_ALL", "C.UTF-8", 1);
            if (in_child != nullptr) in_child();
            exec_program(ZERARIRI_BINARY, args);
        },
        input);
}

class TextCommands : public testing::Test {
protected:
    work_dir dir{"zerariri-text"};
    void SetUp() override { set_default_tables(); }
};

// Names that begin or end with a blank, which the import drops around a cell
// that is not quoted: the export quotes them.
std::string blank_edged_image() {
    set_default_tables();
    std::string image = tables_image();
    put(image, province_at(0), std::string(" AB\0", 4));
    put(image, province_at(1), std::string("\x81\x40\0", 3));  // an ideographic space alone
    put(image, daimyo_at(2), std::string("x \0", 3));
    put(image, daimyo_at(3), std::string("\x89\x9C\x81\x40\0", 5));
    return image;
}

TEST_F(TextCommands, ExportThenImportLeavesTheFileByteForByte) {
    set_default_tables();
    write_bytes("rida.ini", blank_edged_image());
    const std::string quoted = run({"--export"}).out;
    for (const char* cell : {"\n1,\" AB\",", "\n2,\"\u3000\",", ",\"x \",", ",\"奥\u3000\","}) {
        EXPECT_NE(quoted.find(cell), std::string::npos) << cell << " in " << quoted;
    }
    set_default_tables();
    for (const std::string& image : {tables_image(), crafted_image(), patterned_image(), blank_edged_image()}) {
        write_bytes("rida.ini", image);
        const child_result exported = run({"--export"});
        ASSERT_EQ(exported.status, 0) << exported.err;
        EXPECT_EQ(exported.err, "");
        write_bytes("scenario.csv", exported.out);
        const child_result imported = run({"--import", "scenario.csv"});
        EXPECT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(imported.out, "");
        EXPECT_EQ(imported.err, "rida.ini: no cell changed; the file was left as it was\n");
        EXPECT_EQ(read_bytes("rida.ini"), image);
        EXPECT_EQ(run({"--export", "-"}, image).out, exported.out);  // the same from standard input
    }
}

TEST_F(TextCommands, ExportWritesHeadingsAndCellsAsStored) {
    write_bytes("rida.ini", crafted_image());
    const std::string csv = run({"--export", "rida.ini"}).out;
    const std::string header =
        "国番号,国名,金,米,町,石高,忠誠,兵力,訓練,大名,政治,戦闘,魅力,links,word_34,word_36,word_88\n";
    EXPECT_EQ(csv.substr(0, header.size()), header);
    EXPECT_NE(csv.find("\n1,AB,42,52,36,42,48,62,40,伊達 政宗,67,76,60,BC,-32768,0,1\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n2,岩城,-5,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",ACDEHI,0,1,32767\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n3,羽前,38,1200,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",Z\uFFFDaBB,0,2,1\n"), std::string::npos) << csv;  // a control byte in the links
    EXPECT_NE(csv.find(",BEFH,0,-1,1\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",MN" + std::string(48, 'M') + ",0,15,1\n"), std::string::npos) << csv;  // all 50 bytes
    EXPECT_NE(csv.find(",\uFFFD\uFFFDX,83,"), std::string::npos) << csv;  // an unassigned pair, a control byte
    EXPECT_NE(csv.find("\n5,ABCDEFGHIJKLMNOPQRST,"), std::string::npos) << csv;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 17);
}

TEST_F(TextCommands, ASpreadsheetsEditChangesExactlyThoseBytes) {
    const std::string image = crafted_image();
    write_bytes("rida.ini", image);
    // Every field quoted, CRLF, a byte order mark: what spreadsheets write.
    std::string sheet = "\xEF\xBB\xBF";
    std::string csv = run({"--export"}).out;
    for (std::size_t start = 0, end; (end = csv.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = csv.substr(start, end - start);
        if (line.starts_with("8,")) line.replace(0, line.find(',', 2), "8,AB");  // 甲斐信濃 → AB
        if (line.starts_with("12,")) line.replace(line.find("95"), 2, "120");    // 尾張's daimyo's combat
        std::string quoted = "\"";
        for (const char c : line) quoted += c == ',' ? std::string("\",\"") : std::string(1, c);
        sheet += quoted + "\"\r\n";
    }
    write_bytes("sheet.csv", sheet);
    const child_result r = run({"--import", "sheet.csv"});
    EXPECT_EQ(r.status, 0) << r.err;

    std::string expected = image;
    put(expected, province_at(7), std::string("AB\0", 3));  // 斐信濃 and the old terminator stay behind
    put_word(expected, daimyo_at(11) + COMBAT, 120);
    EXPECT_EQ(read_bytes("rida.ini"), expected);

    // A few columns and rows, in any order.
    write_bytes("part.csv", "米,国番号\n7,16\n8,1\n");
    EXPECT_EQ(run({"--import", "part.csv"}).status, 0);
    put_word(expected, province_at(15) + RICE, 7);
    put_word(expected, province_at(0) + RICE, 8);
    EXPECT_EQ(read_bytes("rida.ini"), expected);
}

TEST_F(TextCommands, ImportWithoutAFileStartsFromTheBuiltInScenario) {
    write_bytes("one.csv", "国番号,金\n1,500\n");
    const child_result r = run({"--import", "one.csv", "new.ini"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "new.ini: 1 cell changed in 1 row of the built-in scenario, saved as a new file\n");
    std::string expected = tables_image();
    put_word(expected, province_at(0) + GOLD, 500);
    EXPECT_EQ(read_bytes("new.ini"), expected);
    EXPECT_FALSE(fs::exists("rida.ini"));
}

TEST_F(TextCommands, EveryProblemOfABadCsvIsOneLineAndNothingIsWritten) {
    const struct {
        std::string csv, err;
    } cases[] = {
        {"国番号,金,金\n", "bad.csv:1: 金: column given twice\n"},
        // What keeps the CSV out comes first, what was ignored after.
        {"国番号,備考,links,links\n1,x,B,B\n",
         "bad.csv:1: links: column given twice\nbad.csv:1: note: 備考: no such column; it is ignored\n"},
        // What the terminal would act on is shown, never sent: a title, a clear, CR, C1 CSI.
        {"国番号,\x1b]0;PWNED\x07\x1b[2J,金,金\n",
         "bad.csv:1: 金: column given twice\nbad.csv:1: note: \\x1b]0;PWNED\\x07\\x1b[2J: no such column; it is "
         "ignored\n"},
        {"国番号,\"a\rb\u009b2J\x7f\",金,金\n",
         "bad.csv:1: 金: column given twice\nbad.csv:1: note: a\\x0db\\x9b2J\\x7f: no such column; it is ignored\n"},
        {"国番号,米,国名,米,米,備考\n",
         "bad.csv:1: 米: column given 3 times\nbad.csv:1: note: 備考: no such column; it is ignored\n"},
        // A row a spreadsheet cleared is no row; one with a value is.
        {"国番号,金\n,\n , \n,5\n",
         "bad.csv:4: 国番号: not a row number from 1 to 16\nbad.csv:2: note: 2 rows whose cells are all empty skipped, "
         "as "
         "blank lines are\n"},
        {"金\n1\n", "bad.csv:1: 国番号: the header lacks this column\n"},
        {"金,備考,メモ\n1,x,y\n",
         "bad.csv:1: 国番号: the header lacks this column\nbad.csv:1: note: 備考: no such column; it is ignored\n"
         "bad.csv:1: note: メモ: no such column; it is ignored\n"},
        {"", "bad.csv:1: 国番号: the header lacks this column\n"},
        {"国番号,金\n0,5\n17,5\nx,5\n,5\n",
         "bad.csv:2: 国番号: not a row number from 1 to 16\nbad.csv:3: 国番号: not a row number from 1 to 16\n"
         "bad.csv:4: 国番号: not a row number from 1 to 16\nbad.csv:5: 国番号: not a row number from 1 to 16\n"},
        {"国番号,金\n2,5\n\"2\",6\n", "bad.csv:3: 国番号: row 2 given again, first on line 2\n"},
        {"国番号,国名,大名\n1,甲斐信濃越,上杉 謙信殿様\n",
         "bad.csv:2: 国名: 10 bytes in Shift_JIS, more than 8\nbad.csv:2: 大名: 13 bytes in Shift_JIS, more than 11\n"},
        {"国番号,国名\n1,\n2,😀\n3,a\tb\n",
         "bad.csv:2: 国名: empty\nbad.csv:3: 国名: holds a character that Shift_JIS cannot hold\n"
         "bad.csv:4: 国名: holds a control character\n"},
        {"国番号,金,米,町,石高,忠誠,兵力\n1,0,1000,abc,4.5,4 2,－５\n",
         "bad.csv:2: 金: not from 1 to 999\nbad.csv:2: 米: not from 1 to 999\nbad.csv:2: 町: not a number\n"
         "bad.csv:2: 石高: not a number\nbad.csv:2: 忠誠: not a number\nbad.csv:2: 兵力: not from 1 to 999\n"},
        {"国番号,links\n1,BZ\n2,ab\n3,C\n4,BB\n5,B\x01\n6,京\n",
         "bad.csv:2: links: 'Z' names no province (A to P)\nbad.csv:3: links: 'a' names no province (A to P)\n"
         "bad.csv:4: links: 'C' links the province to itself\nbad.csv:5: links: 'B' given twice\n"
         "bad.csv:6: links: U+0001 names no province (A to P)\nbad.csv:7: links: '京' names no province (A to P)\n"},
        {"国番号,word_34,word_36,word_88\n1,32768,-32769,x\n",
         "bad.csv:2: word_34: not from -32768 to 32767\nbad.csv:2: word_36: not from -32768 to 32767\n"
         "bad.csv:2: word_88: not a number\n"},
        // Neither encoding as a whole: the first line where it can no longer be either.
        {"国番号,金\n1,\x80\n", "bad.csv:2: neither UTF-8 nor Shift_JIS; save the CSV as UTF-8 or as Shift_JIS\n"},
        {"国番号,国名\n1,\x97\xA4\x89\x9C\n",  // UTF-8, then 陸奥 in Shift_JIS
         "bad.csv:2: neither UTF-8 nor Shift_JIS; save the CSV as UTF-8 or as Shift_JIS\n"},
        {"\xEF\xBB\xBF国番号,国名\n1,\x97\xA4\n",  // a byte order mark says UTF-8
         "bad.csv:2: neither UTF-8 nor Shift_JIS; save the CSV as UTF-8 or as Shift_JIS\n"},
        {"国番号,金\n1,500\n2\n3,\"5\"x\n4,\"5\n",
         "bad.csv:3: 1 field where the header has 2 fields\nbad.csv:4: text after the closing quote of a field\n"
         "bad.csv:5: a quoted field that never ends\n"},
        {"国番号,国名\n1,\"越\n後\"\n2,\uFFFD\n",  // a line end in a name; U+FFFD as export writes for no character
         "bad.csv:2: 国名: holds a control character\nbad.csv:4: 国名: holds a character that Shift_JIS cannot hold\n"},
    };
    const std::string image = crafted_image();
    for (const auto& c : cases) {
        write_bytes("rida.ini", image);
        struct stat before {};
        stat("rida.ini", &before);
        write_bytes("bad.csv", c.csv);
        const child_result r = run({"--import", "bad.csv"});
        EXPECT_EQ(r.status, 1) << c.csv;
        EXPECT_EQ(r.out, "") << c.csv;
        EXPECT_EQ(r.err, c.err) << c.csv;
        struct stat after {};
        stat("rida.ini", &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.csv;  // not even rewritten
        EXPECT_EQ(read_bytes("rida.ini"), image) << c.csv;
    }
}

// What an import takes, beside what --export writes: every column, from the
// CSV that spreadsheets write, and what it says about them.
TEST_F(TextCommands, ImportsWhatSpreadsheetsAndPeopleWrite) {
    struct change {
        std::size_t offset;
        std::string bytes;
    };
    const struct {
        const char* name;
        std::string csv;
        std::string err;
        std::vector<change> changes;
    } cases[] = {
        {"links, to none as well",
         "国番号,links\n1,BCP\n16,\n3,ABI\n",
         "rida.ini: 2 cells changed in 2 rows\n",
         {{province_at(0) + LINKS, std::string("BCP\0", 4)}, {province_at(15) + LINKS, std::string(1, '\0')}}},
        {"the game's values at their ends",
         "国番号,word_34,word_36,word_88\n1,-32768,32767,+5\n",
         "rida.ini: 3 cells changed in 1 row\n",
         {{province_at(0) + WORD_34, std::string("\0\x80", 2)},
          {province_at(0) + WORD_36, "\xFF\x7F"},
          {province_at(0) + WORD_88, std::string("\x05\0", 2)}}},
        {"Shift_JIS with CRLF",
         cp932("国番号,国名,金\r\n1,陸奥,43\r\n"),
         "sheet.csv: note: not UTF-8, read as Shift_JIS (code page 932)\nrida.ini: 2 cells changed in 1 row\n",
         {{province_at(0), cp932("陸奥")}, {province_at(0) + GOLD, std::string("\x2B\0", 2)}}},
        // A modder's English CSV: the columns' names or the screen's English headings, in any case;
        // the file's own headings stay the Japanese ones.
        {"English headings",
         "No.,PROVINCE,gold,Rice,Combat,links\n1,陸奥,43,7,120,BCP\n",
         "rida.ini: 5 cells changed in 1 row\n",
         {{province_at(0), cp932("陸奥")},
          {province_at(0) + GOLD, std::string("\x2B\0", 2)},
          {province_at(0) + RICE, std::string("\x07\0", 2)},
          {daimyo_at(0) + COMBAT, std::string("\x78\0", 2)},
          {province_at(0) + LINKS, std::string("BCP\0", 4)}}},
        {"the English screen headings, and a Japanese one beside",
         "no.,trps,War,国名\n2,77,5,岩城\n",
         "rida.ini: 2 cells changed in 1 row\n",
         {{province_at(1) + 30, std::string("\x4D\0", 2)}, {daimyo_at(1) + COMBAT, std::string("\x05\0", 2)}}},
        {"tab-separated, a comma in a field",
         "国番号\t金\t備考\n1\t43\tsee 2, 3\n",
         "sheet.csv:1: note: 備考: no such column; it is ignored\nrida.ini: 1 cell changed in 1 row\n",
         {{province_at(0) + GOLD, std::string("\x2B\0", 2)}}},
        {"notes and an empty heading",
         "備考,国番号,,金\nx,1,y,43\n",
         "sheet.csv:1: note: 備考: no such column; it is ignored\n"
         "sheet.csv:1: note: field 3 has no heading; its column is ignored\nrida.ini: 1 cell changed in 1 row\n",
         {{province_at(0) + GOLD, std::string("\x2B\0", 2)}}},
        // 岩城: gold 32, rice 24, towns 24; the same value written otherwise is no change.
        {"blanks, full-width digits and signs",
         "国番号,金,米,町,word_36\n 2 , 33 ,\u3000５０\u3000,＋２４,－１\n",
         "rida.ini: 3 cells changed in 1 row\n",
         {{province_at(1) + GOLD, std::string("\x21\0", 2)},
          {province_at(1) + RICE, std::string("\x32\0", 2)},
          {province_at(1) + WORD_36, "\xFF\xFF"}}},
        {"nothing changed",
         "国番号,金,links\n1,０４２,BC\n",
         "rida.ini: no cell changed; the file was left as it was\n",
         {}},
        // Blanks around an unquoted heading or links cell are no part of it;
        // a name keeps them, quoted or not, as every writer of RFC 4180 writes
        // " 陸奥" unquoted, and a note names each such name that changed.
        {"blanks around unquoted names and headings",
         "国番号, 国名 ,\u3000大名, links\n1, 陸奥 ,\u3000伊達 宗\u3000, BCP\n16,\" 隠岐\",\"\u3000上杉 謙\", MN \n",
         "sheet.csv:1: note: blanks around 3 unquoted headings dropped; a quoted cell keeps them\n"
         "sheet.csv:2: note: 4 names begin or end with a blank, kept as written: row 1 国名 \" 陸奥 \", "
         "row 1 大名 \"\u3000伊達 宗\u3000\", row 16 国名 \" 隠岐\", and 1 more\n"
         "rida.ini: 5 cells changed in 2 rows\n",
         {{province_at(0), cp932(" 陸奥 ") + std::string(1, '\0')},
          {daimyo_at(0), cp932("\u3000伊達 宗\u3000") + std::string(1, '\0')},
          {province_at(0) + LINKS, std::string("BCP\0", 4)},
          {province_at(15), cp932(" 隠岐")},
          {daimyo_at(15), cp932("\u3000上杉 謙") + std::string(1, '\0')}}},
        {"CR-only line ends",
         "国番号,金\r1,43\r\r2,33\r",
         "rida.ini: 2 cells changed in 2 rows\n",
         {{province_at(0) + GOLD, std::string("\x2B\0", 2)}, {province_at(1) + GOLD, std::string("\x21\0", 2)}}},
        {"rows a spreadsheet cleared",
         "国番号,金,国名\r\n,,\r\n1,43,\"奥羽\"\r\n,,\r\n\"\",\"\",\r\n",
         "sheet.csv:2: note: 3 rows whose cells are all empty skipped, as blank lines are\n"
         "rida.ini: 1 cell changed in 1 row\n",
         {{province_at(0) + GOLD, std::string("\x2B\0", 2)}}},
        {"a header after a cleared row",
         ",,\n国番号,金\n1,43\n",
         "sheet.csv:1: note: 1 row whose cells are all empty skipped, as blank lines are\n"
         "rida.ini: 1 cell changed in 1 row\n",
         {{province_at(0) + GOLD, std::string("\x2B\0", 2)}}},
    };
    for (const auto& c : cases) {
        set_default_tables();
        std::string expected = tables_image();
        write_bytes("rida.ini", expected);
        write_bytes("sheet.csv", c.csv);
        const child_result r = run({"--import", "sheet.csv"});
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        for (const change& ch : c.changes) put(expected, ch.offset, ch.bytes);
        EXPECT_EQ(read_bytes("rida.ini"), expected) << c.name;
    }
}

// The import of a CSV, and the peak memory of the process that ran it (in kB),
// measured by the child that waits for it.
child_result import_measured(const std::string& csv, long& peak_kb) {
    write_bytes("wide.csv", csv);
    const child_result r = run_child([] {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("LC_ALL", "C.UTF-8", 1);
            exec_program(ZERARIRI_BINARY, {"--import", "wide.csv"});
        }
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid) return CHILD_SKIPPED;
        write_bytes("peak", std::to_string(usage.ru_maxrss));
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    });
    peak_kb = std::stol(read_bytes("peak"));
    return r;
}

std::string repeated(std::string_view text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// A megabyte of CSV in the shape that costs most: a header or a row of a
// million fields, a heading given a quarter of a million times, half a million
// rows. Each takes a few MB more than a CSV of one line, and says what it is
// in a few lines, each kind once with a count.
TEST_F(TextCommands, AWideOrLongCsvTakesLittleMemoryAndFewLines) {
    const struct {
        const char* name;
        std::string csv;
        int status;
        std::string err;
    } cases[] = {
        {"a million empty headings", "国番号" + std::string(1000000, ','), 0,
         "wide.csv:1: note: 1000000 fields have no heading (the first is field 2); their columns are ignored\n"
         "rida.ini: no cell changed; the file was left as it was\n"},
        {"a row of half a million fields",
         "国番号,金" + std::string(500000, ',') + "\n1,500" + std::string(500000, ','), 0,
         "wide.csv:1: note: 500000 fields have no heading (the first is field 3); their columns are ignored\n"
         "rida.ini: 1 cell changed in 1 row\n"},
        {"a heading it does not know, over and over", "国番号" + repeated(",x", 262140) + "\n", 0,
         "wide.csv:1: note: x: no such column; it is ignored\nwide.csv:1: note: x: no such column; it is ignored\n"
         "wide.csv:1: note: x: no such column; it is ignored\n"
         "wide.csv:1: note: 262137 more columns with a heading it does not know ignored\n"
         "rida.ini: no cell changed; the file was left as it was\n"},
        {"one column given over and over", "国番号" + repeated(",金", 262140) + "\n", 1,
         "wide.csv:1: 金: column given 262140 times\n"},
        {"a million empty fields and nothing else", std::string(1000000, ',') + "\n", 1,
         "wide.csv:1: 国番号: the header lacks this column\n"
         "wide.csv:1: note: 1 row whose cells are all empty skipped, as blank lines are\n"},
    };
    write_bytes("rida.ini", tables_image());
    long small_kb = 0;
    ASSERT_EQ(import_measured("国番号,金\n1,42\n", small_kb).status, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes("rida.ini", tables_image());
        long peak_kb = 0;
        const child_result r = import_measured(c.csv, peak_kb);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_LT(peak_kb, small_kb + 16 * 1024) << "a CSV of one line took " << small_kb << " kB";
    }

    // Half a million rows, each a problem: the first few are listed, the rest counted.
    std::string rows = "国番号\n";
    for (int i = 0; i < 500000; ++i) rows += "1\n";
    long peak_kb = 0;
    const child_result r = import_measured(rows, peak_kb);
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(peak_kb, small_kb + 16 * 1024);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), static_cast<long>(LISTED_PROBLEMS) + 1);
    EXPECT_TRUE(r.err.starts_with("wide.csv:3: 国番号: row 1 given again, first on line 2\n")) << r.err;
    EXPECT_TRUE(
        r.err.ends_with("wide.csv: " + std::to_string(500000 - 1 - LISTED_PROBLEMS) + " more problems not listed\n"))
        << r.err;
}

// A CSV written before the hidden fields had columns imports as it did.
TEST_F(TextCommands, AThirteenColumnCsvImportsAsBefore) {
    const std::string image = crafted_image();
    write_bytes("rida.ini", image);
    std::string old_csv;
    const std::string csv = run({"--export"}).out;
    for (std::size_t start = 0, end; (end = csv.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = csv.substr(start, end - start);
        for (int i = 0; i < 4; ++i) line.erase(line.rfind(','));
        if (line.starts_with("2,")) line.replace(line.find(",-5,"), 4, ",7,");
        old_csv += line + "\n";
    }
    write_bytes("old.csv", old_csv);
    const child_result r = run({"--import", "old.csv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "rida.ini: 1 cell changed in 1 row\n");
    std::string expected = image;
    put_word(expected, province_at(1) + GOLD, 7);
    EXPECT_EQ(read_bytes("rida.ini"), expected);
}

// The spreadsheet form: a byte order mark, CRLF, names that a spreadsheet
// would run as formulas as text formulas, links behind a '; imported back,
// whether as written or as a spreadsheet saves it again (the texts alone), it
// changes nothing.
TEST_F(TextCommands, TheSpreadsheetFormKeepsFormulasFromRunning) {
    std::string image = crafted_image();
    put(image, province_at(6), std::string("=1+1\0", 5));
    put(image, daimyo_at(7), std::string("@SUM(A1)\0", 9));
    put(image, daimyo_at(9), std::string("+x\0", 3));
    put(image, province_at(9), std::string("'q\0", 3));
    put(image, province_at(10) + LINKS, std::string("-=\0", 3));
    write_bytes("rida.ini", image);
    const child_result r = run({"--export", "--excel"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& sheet = r.out;
    EXPECT_TRUE(sheet.starts_with("\xEF\xBB\xBF国番号,国名,金,")) << sheet;
    EXPECT_EQ(std::count(sheet.begin(), sheet.end(), '\n'), 17);
    EXPECT_EQ(std::count(sheet.begin(), sheet.end(), '\n'), std::count(sheet.begin(), sheet.end(), '\r'));
    const std::pair<std::string, std::string> escaped[] = {
        {"\"=\"\"=1+1\"\"\"", "=1+1"},
        {"\"=\"\"@SUM(A1)\"\"\"", "@SUM(A1)"},
        {"\"=\"\"+x\"\"\"", "+x"},
        {"\"=\"\"'q\"\"\"", "'q"},
        {"'-=", "-="},
    };
    for (const char* cell : {"\r\n7,\"=\"\"=1+1\"\"\",", ",\"=\"\"@SUM(A1)\"\"\",", ",\"=\"\"+x\"\"\",",
                             "\r\n10,\"=\"\"'q\"\"\",", ",'-=,0,10,1\r\n", "\r\n2,岩城,-5,"}) {
        EXPECT_NE(sheet.find(cell), std::string::npos) << cell;
    }
    EXPECT_EQ(run({"--export", "rida.ini", "--excel"}).out, sheet);

    std::string saved_again = sheet;  // a spreadsheet writes the texts alone
    for (const auto& [written, text] : escaped) saved_again.replace(saved_again.find(written), written.size(), text);
    for (const std::string& csv : {sheet, saved_again}) {
        write_bytes("sheet.csv", csv);
        const child_result imported = run({"--import", "sheet.csv"});
        EXPECT_EQ(imported.status, 0);
        EXPECT_EQ(imported.err, "rida.ini: no cell changed; the file was left as it was\n");
        EXPECT_EQ(read_bytes("rida.ini"), image);
    }
}

// An import that changes nothing leaves the file untouched, its time stamp too;
// a save drops what lies past the tables and says how much.
TEST_F(TextCommands, AnImportRewritesOnlyWhatChanged) {
    const std::string image = crafted_image() + "extra!";
    write_bytes("rida.ini", image);
    const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "rida.ini", long_ago, 0), 0);
    struct stat before {};
    stat("rida.ini", &before);
    write_bytes("same.csv", run({"--export"}).out);
    EXPECT_EQ(run({"--import", "same.csv"}).err, "rida.ini: no cell changed; the file was left as it was\n");
    struct stat after {};
    stat("rida.ini", &after);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(read_bytes("rida.ini"), image);

    write_bytes("one.csv", "国番号,金\n1,500\n");
    const child_result r = run({"--import", "one.csv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "rida.ini: 1 cell changed in 1 row\nrida.ini: 6 bytes after the 1856 of the tables dropped\n");
    std::string expected = image.substr(0, IMAGE_SIZE);
    put_word(expected, province_at(0) + GOLD, 500);
    EXPECT_EQ(read_bytes("rida.ini"), expected);
}

// Where a part of the way to the file is missing, each command says so in the
// words of "no such file" and names what is missing: a link's target as the
// link holds it, or the first missing folder as the name gives it.
TEST_F(TextCommands, WhatIsMissingOnTheWayIsNamed) {
    write_bytes("ok.csv", "国番号\n");
    fs::create_directories("a");
    fs::create_symlink("gone.ini", "dangling.ini");
    fs::create_symlink("no-folder/rida.ini", "to-no-folder.ini");
    fs::create_symlink("gone", "gone-folder");
    fs::create_symlink("a", "folder-link");
    fs::create_symlink("t\x1b]0;x\x07", "hostile.ini");
    const std::string saved = "zerariri: %s: cannot be opened for writing (no such file; %s); it was left as it was\n";
    const struct {
        const char* name;
        std::string missing;  // after "no such file; "
    } cases[] = {
        {"dangling.ini", "the link's target \"gone.ini\" is missing"},
        {"no-folder/rida.ini", "the folder \"no-folder\" is missing"},
        {"a/b/c/rida.ini", "the folder \"a/b\" is missing"},
        {"to-no-folder.ini", "the link's target \"no-folder/rida.ini\" is missing"},
        {"gone-folder/rida.ini", "the link's target \"gone\" is missing"},
        {"folder-link/b/rida.ini", "the folder \"folder-link/b\" is missing"},
        {"./no-folder//rida.ini", "the folder \"./no-folder\" is missing"},
        {"hostile.ini", "the link's target \"t\\x1b]0;x\\x07\" is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string read = std::string(c.name) + ": no such file; " + c.missing + "\n";
        EXPECT_EQ(run({"--export", c.name}).err, read);
        const child_result checked = run({"--check", c.name});
        EXPECT_EQ(checked.err, read);
        EXPECT_EQ(checked.status, 2);
        const child_result imported = run({"--import", "ok.csv", c.name});
        EXPECT_EQ(imported.err, filled(saved, {c.name, c.missing}));
        EXPECT_EQ(imported.status, 1);
    }
    EXPECT_FALSE(fs::exists("gone.ini") || fs::exists("no-folder") || fs::exists("gone") || fs::exists("a/b"));
    // The file alone missing, or the way to it no folder, is no missing part.
    write_bytes("file", "");
    for (const char* name : {"missing.ini", "a/missing.ini", "folder-link/missing.ini", "file/rida.ini"}) {
        EXPECT_EQ(run({"--export", name}).err, std::string(name) + ": no such file\n");
    }
}

// A file there when the program looks, and gone when it reads: removed
// meanwhile, or back again for the look at what is missing, which then finds
// nothing to name and keeps the plain words.
TEST_F(TextCommands, AFileThatVanishesIsSaidPlainly) {
    for (const char* name : {"vanishing.ini", "flickering.ini", "a/vanishing.ini"}) {
        SCOPED_TRACE(name);
        fs::create_directories("a");
        write_bytes(name, std::string(IMAGE_SIZE, '\0'));
        const auto preload = [] {
            setenv("LD_PRELOAD", VANISHING_FILES, 1);
            // The sanitizers' runtime would refuse a library loaded before it.
            const char* options = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS",
                   (std::string(options != nullptr ? options : "") + ":verify_asan_link_order=0").c_str(), 1);
        };
        const child_result checked = run({"--check", name}, "", preload);
        EXPECT_EQ(checked.err, std::string(name) + ": no such file\n");
        EXPECT_EQ(checked.status, 2);
    }
    EXPECT_FALSE(fs::exists("vanishing.ini")) << "the library took the file away";
    EXPECT_TRUE(fs::exists("flickering.ini"));
}

// Each command names the file it cannot read and why; "/l" keeps its own messages.
TEST_F(TextCommands, FilesThatCannotBeReadAreNamedWithTheReason) {
    write_bytes("short.ini", std::string(1000, 'x'));
    write_bytes("ok.csv", "国番号\n");
    fs::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);  // as a file to save, refused at once, not waited on
    fs::create_symlink("gone.ini", "dangling.ini");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--export", "missing.ini"}, 1, "missing.ini: no such file\n"},
        {{"--export", "folder"}, 1, "folder: not a regular file\n"},
        {{"--export", "/dev/null"}, 1, "/dev/null: not a regular file\n"},
        {{"--export", "folder/x.ini"}, 1, "folder/x.ini: no such file\n"},
        {{"--export", "short.ini/x.ini"}, 1, "short.ini/x.ini: no such file\n"},
        {{"--import", "ok.csv", "fifo"}, 1, "fifo: not a regular file\n"},
        {{"--check", "/dev/zero"}, 2, "/dev/zero: not a regular file\n"},
        {{"--export", "short.ini"}, 1, "short.ini: 1000 bytes, fewer than 1856\n"},
        {{"--map", "short.ini"}, 1, "short.ini: 1000 bytes, fewer than 1856\n"},
        {{"--export", "-"}, 1, "-: 0 bytes, fewer than 1856\n"},
        {{"--export"}, 1, "rida.ini: no such file\n"},
        {{"--map"}, 1, "rida.ini: no such file\n"},
        {{"--import", "ok.csv", "short.ini"}, 1, "short.ini: 1000 bytes, fewer than 1856\n"},
        {{"--import", "ok.csv", "folder"}, 1, "folder: not a regular file\n"},
        {{"--import", "missing.csv"}, 1, "missing.csv: no such file\n"},
        {{"--export", "dangling.ini"}, 1, "dangling.ini: no such file; the link's target \"gone.ini\" is missing\n"},
        {{"--check", "missing.ini"}, 2, "missing.ini: no such file\n"},
        {{"--import", "\x1b[2J.csv"}, 1, "\\x1b[2J.csv: no such file\n"},
        {{"--export", "\x1b]0;t\x07"}, 1, "\\x1b]0;t\\x07: no such file\n"},
        {{"--check",
          "a\x9b"
          "2J"},
         2,
         "a\\x9b2J: no such file\n"},  // CSI as a single byte
        {{"--map", "\x85\x9b.ini"}, 1, "\\x85\\x9b.ini: no such file\n"},
        {{"--import"}, 2, "zerariri: usage: zerariri --import CSV [FILE]\n"},
        {{"--import", "a", "b", "c"}, 2, "zerariri: usage: zerariri --import CSV [FILE]\n"},
        {{"--export", "a", "b"}, 2, "zerariri: usage: zerariri --export [--excel] [FILE]\n"},
        {{"--check", "a", "b"}, 2, "zerariri: usage: zerariri --check [FILE]\n"},
        {{"--map", "a", "b"}, 2, "zerariri: usage: zerariri --map [FILE]\n"},
    };
    for (const auto& c : cases) {
        const child_result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(read_bytes("short.ini"), std::string(1000, 'x'));
}

// A file this user may not read, as another user than root (who reads all).
TEST_F(TextCommands, AFileThatMayNotBeReadSaysSo) {
    write_bytes("rida.ini", tables_image());
    write_bytes("one.csv", "国番号,金\n1,500\n");
    fs::permissions("rida.ini", fs::perms::none);
    fs::permissions("one.csv", fs::perms::none);
    fs::permissions(dir.path(), fs::perms::all);
    const auto as_nobody = [] {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(CHILD_SKIPPED);
    };
    for (const auto& [args, err] :
         {std::pair{std::vector<std::string>{"--export"}, "rida.ini: no permission\n"},
          std::pair{std::vector<std::string>{"--import", "one.csv", "new.ini"}, "one.csv: no permission\n"}}) {
        const child_result r = run(args, "", as_nobody);
        if (r.status == CHILD_SKIPPED) GTEST_SKIP() << "cannot become an unprivileged user";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, err);
    }
}

// As the kernel has it: a "/" after a name says it is a folder, so a file or
// a link to one is refused there, and nothing is made under such a name.
TEST_F(TextCommands, ANameEndingInASlashIsNoFile) {
    write_bytes("data.ini", tables_image());
    write_bytes("ok.csv", "国番号,金\n1,500\n");
    fs::create_symlink("data.ini", "to_data");
    fs::create_symlink("data.ini/", "slashed");
    for (const char* name : {"data.ini/", "to_data/", "slashed"}) {
        const child_result r = run({"--export", name});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_EQ(r.err, std::string(name) + ": no such file\n");
    }
    const child_result r = run({"--import", "ok.csv", "new/"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zerariri: new/: cannot be opened for writing (no such file); it was left as it was\n");
    EXPECT_EQ(names_in("."), (std::set<std::string>{"data.ini", "ok.csv", "slashed", "to_data"}));
    EXPECT_EQ(read_bytes("data.ini"), tables_image());
}

TEST_F(TextCommands, ExportSaysSoWhenItsOutputCannotBeWritten) {
    write_bytes("rida.ini", tables_image());
    const child_result r = run({"--export"}, "", [] {
        const int full = open("/dev/full", O_WRONLY);
        if (full < 0) _exit(CHILD_SKIPPED);
        dup2(full, 1);
    });
    if (r.status == CHILD_SKIPPED) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(r.status, 1);
}

TEST_F(TextCommands, CheckReportsEachFindingAndItsStatus) {
    set_default_tables();
    const std::string defaults = tables_image();
    auto with = [&](std::size_t offset, std::string_view bytes) {
        std::string image = defaults;
        put(image, offset, bytes);
        return image;
    };
    std::string numbers = defaults;
    put_word(numbers, province_at(0) + GOLD, 0);
    put_word(numbers, daimyo_at(15) + COMBAT, 1000);
    const struct {
        const char* name;
        std::string bytes;
        int status;
        std::string out;
    } cases[] = {
        {"defaults", defaults, 0, ""},
        {"one byte more", defaults + "x", 1, "f.ini: more than 1856 bytes; the game and a save ignore the rest\n"},
        {"short", defaults.substr(0, 1855), 1, "f.ini: 1855 bytes, fewer than 1856\n"},
        {"empty", "", 1, "f.ini: 0 bytes, fewer than 1856\n"},
        {"no terminator", with(province_at(0), "ABCDEFGHIJKLMNOPQRST"), 1,
         "f.ini: 国番号 1, 国名: no terminator within its 20 bytes; 20 bytes in Shift_JIS, more than 8\n"},
        {"bytes that are no characters", with(daimyo_at(2), std::string("\x85\x40\x89\0", 4)), 1,
         "f.ini: 国番号 3, 大名: not valid Shift_JIS\n"},
        {"control bytes", with(province_at(3), std::string("A\nB\0", 4)), 1,
         "f.ini: 国番号 4, 国名: holds a control character\n"},
        {"an empty name", with(daimyo_at(4), std::string(1, '\0')), 1, "f.ini: 国番号 5, 大名: empty\n"},
        {"a long daimyo name", with(daimyo_at(5), std::string("ABCDEFGHIJKL\0", 13)), 1,
         "f.ini: 国番号 6, 大名: 12 bytes in Shift_JIS, more than 11\n"},
        {"numbers", numbers, 1,
         "f.ini: 国番号 1, 金: 0 is not from 1 to 999\nf.ini: 国番号 16, 戦闘: 1000 is not from 1 to 999\n"},
        {"links that are no provinces", with(province_at(0) + LINKS, std::string("BCZa\x01\0", 6)), 1,
         "f.ini: 国番号 1, links: 'Z' names no province (A to P); 'a' names no province (A to P); 0x01 names no "
         "province (A to P)\n"},
        // One damaged field is one line, each letter named once with how often it stands there.
        {"links of damaged bytes",
         with(province_at(0) + LINKS, std::string(44, '\xFF') + "ZBZC" + std::string(1, '\0')), 1,
         "f.ini: 国番号 1, links: 0xFF names no province (A to P), 44 times; 'Z' names no province (A to P), 2 "
         "times\n"},
        {"links all damaged", with(province_at(15) + LINKS, "MN" + std::string(48, 'P')), 1,
         "f.ini: 国番号 16, links: no terminator within its 50 bytes; 'P' links the province to itself, 48 times\n"},
        {"a link not returned is a note", with(province_at(0) + LINKS, std::string("BCP\0", 4)), 0,
         "f.ini: note: 国番号 1, links: lists 'P', which does not list 'A' back\n"},
        {"links not returned", with(province_at(0) + LINKS, std::string("BCPPO\0", 6)), 0,
         "f.ini: note: 国番号 1, links: lists 'P', 'O', which do not list 'A' back\n"},
    };
    for (const auto& c : cases) {
        write_bytes("f.ini", c.bytes);
        const child_result r = run({"--check", "f.ini"});
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        const std::string from_input = std::regex_replace(c.out, std::regex("^f\\.ini:", std::regex::multiline), "-:");
        EXPECT_EQ(run({"--check", "-"}, c.bytes).out, from_input) << c.name;
    }
    EXPECT_EQ(run({"--check"}).status, 2);  // no rida.ini here
}

TEST_F(TextCommands, HelpAndVersionOnStandardOutput) {
    const child_result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("vudaz　データユーティリティ\nUsage : ZERARIRI [/?] [/l]\n")) << help.out;
    for (const char* option : {"\n--import CSV [FILE]", "\n--check [FILE]", "\n--map [FILE]", "\n表のキー\n",
                               "\nPageUp PageDown", "\nl L", "\nCtrl-R", "\nCtrl-L", "\n入力中のキー\n", "\nUp F3"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const child_result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("zerariri [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
    EXPECT_EQ(help.err + version.err, "");
}

// Under a file size limit too small for the image, the save fails as any
// failed write does: the old file stays, nothing is left beside it.
TEST_F(TextCommands, ImportPastAFileSizeLimitLeavesTheFileAsItWas) {
    const std::string image = crafted_image();
    write_bytes("rida.ini", image);
    write_bytes("one.csv", "国番号,金\n1,500\n");
    const child_result r = run({"--import", "one.csv"}, "", [] {
        const rlimit limit{1024, 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(CHILD_SKIPPED);
    });
    if (r.status == CHILD_SKIPPED) GTEST_SKIP() << "cannot set a file size limit";
    EXPECT_EQ(r.status, 1) << "-1: killed by a signal";
    EXPECT_EQ(read_bytes("rida.ini"), image);
    EXPECT_EQ(names_in("."), (std::set<std::string>{"one.csv", "rida.ini"}));
}

// Another user's file that this one may read but not write: nothing changes.
TEST_F(TextCommands, ImportLeavesAFileItMayNotWriteAlone) {
    const std::string image = crafted_image();
    write_bytes("rida.ini", image);
    write_bytes("one.csv", "国番号,金\n1,500\n");
    fs::permissions(dir.path(), fs::perms::all);
    const child_result r = run({"--import", "one.csv"}, "", [] {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(CHILD_SKIPPED);
    });
    if (r.status == CHILD_SKIPPED) GTEST_SKIP() << "cannot become an unprivileged user";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zerariri: rida.ini: cannot be opened for writing (no permission); it was left as it was\n");
    EXPECT_EQ(read_bytes("rida.ini"), image);
    EXPECT_EQ(names_in("."), (std::set<std::string>{"one.csv", "rida.ini"}));
}

TEST_F(TextCommands, ImportThroughASymbolicLinkWritesItsTarget) {
    write_bytes("target.ini", tables_image());
    fs::create_symlink("target.ini", "rida.ini");
    write_bytes("one.csv", "国番号,金\n1,500\n");
    EXPECT_EQ(run({"--import", "one.csv"}).status, 0);
    EXPECT_TRUE(fs::is_symlink("rida.ini"));
    std::string expected = tables_image();
    put_word(expected, province_at(0) + GOLD, 500);
    EXPECT_EQ(read_bytes("target.ini"), expected);
}

// An import that replaces the file keeps the one it replaced as NAME~, as s does.
TEST_F(TextCommands, ImportKeepsTheFileItReplacedAsABackup) {
    const std::string image = crafted_image();
    write_bytes("rida.ini", image);
    write_bytes("one.csv", "国番号,金\n1,500\n");
    EXPECT_EQ(run({"--import", "one.csv"}).status, 0);
    EXPECT_EQ(read_bytes("rida.ini~"), image);
    EXPECT_NE(read_bytes("rida.ini"), image);
}

TEST_F(TextCommands, ImportKeepsTheFilesAttributesAndAcl) {
    write_bytes("rida.ini", tables_image());
    std::string why;
    if (!give_attributes("rida.ini", why)) GTEST_SKIP() << why;
    const std::string before = attributes_of("rida.ini");
    write_bytes("one.csv", "国番号,金\n1,500\n");
    const child_result r = run({"--import", "one.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(attributes_of("rida.ini"), before);
    std::string expected = tables_image();
    put_word(expected, province_at(0) + GOLD, 500);
    EXPECT_EQ(read_bytes("rida.ini"), expected);
}

// "-" as the data file: the image comes from standard input and the result
// goes to standard output; no file is written, and none named "-".
TEST_F(TextCommands, ImportIntoDashIsAFilter) {
    const std::string image = crafted_image();
    write_bytes("one.csv", "国番号,金\n1,500\n");
    const child_result r = run({"--import", "one.csv", "-"}, image);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "-: 1 cell changed in 1 row\n");
    std::string expected = image;
    put_word(expected, province_at(0) + GOLD, 500);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(names_in("."), std::set<std::string>{"one.csv"});

    // Bytes past the tables are read to the end and dropped, as a save drops them.
    const child_result longer = run({"--import", "one.csv", "-"}, image + std::string(70000, 'x'));
    EXPECT_EQ(longer.status, 0) << longer.err;
    EXPECT_EQ(longer.err, "-: 1 cell changed in 1 row\n-: 70000 bytes after the 1856 of the tables dropped\n");
    EXPECT_EQ(longer.out, expected);

    const child_result short_input = run({"--import", "one.csv", "-"}, image.substr(0, 100));
    EXPECT_EQ(short_input.status, 1);
    EXPECT_EQ(short_input.out, "");
    EXPECT_EQ(short_input.err, "-: 100 bytes, fewer than 1856\n");
    const child_result both = run({"--import", "-", "-"}, image);
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.out, "");
    EXPECT_EQ(names_in("."), std::set<std::string>{"one.csv"});
}

bool is_directory(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// The import saves as s does: a step of the save that fails leaves the old
// file as it was, with nothing beside it, and says so; a folder that cannot
// be synced after the rename has a line and a status of its own, as the file
// then holds the new data.
TEST_F(TextCommands, ImportSavesThroughTheSafeSave) {
    const struct {
        const char* what;
        void (*install)();
        int status;
        std::string err;
        bool changed;
    } cases[] = {
        {"the rename fails",
         [] {
             file_ops.renameat = [](int, const char*, int, const char*, unsigned) {
                 errno = EIO;
                 return -1;
             };
         },
         1, "zerariri: rida.ini: could not be saved (I/O error); a step of the writing failed\n", false},
        {"too many open files to open it for writing",
         [] {
             file_ops.openat = [](int d, const char* n, int f, mode_t m) {
                 errno = EMFILE;
                 return (f & O_ACCMODE) == O_WRONLY ? -1 : ::openat(d, n, f, m);
             };
         },
         1, "zerariri: rida.ini: could not be saved (too many open files); a step of the writing failed\n", false},
        {"the folder cannot be synced",
         [] {
             file_ops.fsync = [](int fd) {
                 errno = EIO;
                 return is_directory(fd) ? -1 : ::fsync(fd);
             };
         },
         3,
         "zerariri: rida.ini: holds the new data, but its folder could not be synced (I/O error): a crash may still "
         "lose the "
         "change\n",
         true},
    };
    const std::string image = crafted_image();
    std::string changed = image;
    put_word(changed, province_at(0) + GOLD, 500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes("rida.ini", image);
        write_bytes("one.csv", "国番号,金\n1,500\n");
        const file_calls saved = file_ops;
        c.install();
        char a0[] = "one.csv";
        char* args[] = {a0};
        testing::internal::CaptureStderr();
        const int status = run_import(1, args);
        const std::string err = testing::internal::GetCapturedStderr();
        file_ops = saved;
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(read_bytes("rida.ini"), c.changed ? changed : image);
        const std::set<std::string> names = c.changed ? std::set<std::string>{"one.csv", "rida.ini", "rida.ini~"}
                                                      : std::set<std::string>{"one.csv", "rida.ini"};
        EXPECT_EQ(names_in("."), names);
        fs::remove("rida.ini~");
    }
}

// Another program writes the file between the import's read and its rename:
// the import leaves that file alone and says so.
std::string written_meanwhile;

TEST_F(TextCommands, ImportRefusesAFileAnotherProgramWroteMeanwhile) {
    const std::string image = crafted_image();
    for (const bool same_size : {true, false}) {
        SCOPED_TRACE(same_size ? "other bytes" : "another size");
        for (const std::string& name : names_in(".")) fs::remove(name);
        write_bytes("rida.ini", image);
        write_bytes("one.csv", "国番号,金\n1,500\n");
        written_meanwhile = same_size ? std::string(IMAGE_SIZE, 'o') : patterned_image(2000);
        const file_calls saved = file_ops;
        // Once the new file is written: the last moment before the rename.
        file_ops.fsync = [](int fd) {
            struct stat st {};
            if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) write_bytes("rida.ini", written_meanwhile);
            return ::fsync(fd);
        };
        char a0[] = "one.csv";
        char* args[] = {a0};
        testing::internal::CaptureStderr();
        const int status = run_import(1, args);
        const std::string err = testing::internal::GetCapturedStderr();
        file_ops = saved;
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, "zerariri: rida.ini: was changed by another program since it was read; it was left as it was\n");
        EXPECT_TRUE(read_bytes("rida.ini") == written_meanwhile);
        EXPECT_EQ(names_in("."), (std::set<std::string>{"one.csv", "rida.ini"}));
    }
}

// Imports at once into one file take turns: none sees another's backup link
// as a second name of the file and rewrites it in place (only that path cuts
// the file to size), and the file ends whole, with its backup. Most find that
// another import wrote the file after they read it, and leave it (status 1).
TEST_F(TextCommands, ConcurrentImportsTakeTurnsAndNeverRewriteInPlace) {
    constexpr int RUNS = 1000, AT_ONCE = 24, IN_PLACE = 42;
    write_bytes("rida.ini", crafted_image());
    fs::create_directory("csv");
    for (int i = 0; i < RUNS; ++i) {
        write_bytes("csv/" + std::to_string(i) + ".csv", "国番号,金\n1," + std::to_string(i % 900 + 1) + "\n");
    }
    std::fflush(nullptr);
    int started = 0, in_place = 0, saved = 0, failed = 0, running = 0;
    while (started < RUNS || running > 0) {
        if (started < RUNS && running < AT_ONCE) {
            const std::string csv = "csv/" + std::to_string(started++) + ".csv";
            const pid_t pid = fork();
            if (pid == 0) {
                const int null = ::open("/dev/null", O_WRONLY);
                dup2(null, STDERR_FILENO);
                file_ops.ftruncate = [](int, off_t) -> int { _exit(IN_PLACE); };
                std::string name = csv;
                char* args[] = {name.data()};
                _exit(run_import(1, args));
            }
            ASSERT_GT(pid, 0);
            ++running;
            continue;
        }
        int status = 0;
        if (wait(&status) <= 0) break;
        --running;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        in_place += code == IN_PLACE;
        saved += code == 0;
        failed += code != IN_PLACE && code != 0 && code != 1;
    }
    EXPECT_EQ(in_place, 0) << "of " << RUNS;
    EXPECT_EQ(failed, 0) << "of " << RUNS;
    EXPECT_GT(saved, 0);
    EXPECT_EQ(read_bytes("rida.ini").size(), IMAGE_SIZE);
    EXPECT_EQ(read_bytes("rida.ini~").size(), IMAGE_SIZE);
    EXPECT_EQ(names_in("."), (std::set<std::string>{"csv", "rida.ini", "rida.ini~"}));
}

// The text commands work on the file's image, never on the tables the table
// screen shows: those stay as they were, whatever each command did.
TEST_F(TextCommands, TextCommandsLeaveTheTablesAlone) {
    const std::string defaults = tables_image();
    const std::string image = patterned_image();
    write_bytes("one.csv", "国番号,金\n1,500\n");
    write_bytes("bad.csv", "国番号,金\n1,5000\n");
    const struct {
        int (*command)(int, char**);
        std::vector<std::string> args;
    } cases[] = {
        {run_check, {"rida.ini"}}, {run_export, {"rida.ini"}}, {run_map, {"rida.ini"}},
        {run_import, {"one.csv"}}, {run_import, {"bad.csv"}},  {run_import, {"one.csv", "new.ini"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        write_bytes("rida.ini", image);
        std::vector<char*> args;
        for (const std::string& a : c.args) args.push_back(const_cast<char*>(a.c_str()));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.command(static_cast<int>(args.size()), args.data());
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(tables_image(), defaults);
    }
}

// The import saves the file it read: a way to it that changes in between
// leads the save nowhere else.
TEST_F(TextCommands, ImportSavesTheFileItRead) {
    fs::create_directory("a");
    const std::string image = crafted_image();
    write_bytes("a/rida.ini", image);
    write_bytes("one.csv", "国番号,金\n1,500\n");
    const file_calls saved = file_ops;
    // Once the file is open for reading, its folder is moved away and another
    // takes its name.
    file_ops.openat = [](int d, const char* n, int f, mode_t m) {
        const int fd = ::openat(d, n, f, m);
        if ((f & O_ACCMODE) == O_RDONLY && (f & O_PATH) == 0 && std::strcmp(n, "rida.ini") == 0 && !fs::exists("b")) {
            fs::rename("a", "b");
            fs::create_directory("a");
            write_bytes("a/rida.ini", patterned_image());
        }
        return fd;
    };
    char a0[] = "one.csv", a1[] = "a/rida.ini";
    char* args[] = {a0, a1};
    testing::internal::CaptureStderr();
    const int status = run_import(2, args);
    const std::string err = testing::internal::GetCapturedStderr();
    file_ops = saved;
    EXPECT_EQ(status, 0) << err;
    std::string changed = image;
    put_word(changed, province_at(0) + GOLD, 500);
    EXPECT_EQ(read_bytes("b/rida.ini"), changed);
    EXPECT_EQ(read_bytes("a/rida.ini"), patterned_image());
}

// A signal while the import's new file has its temporary name, or just after
// it took the file's place: the process is set up as main() sets up every
// command. Before the rename the new file goes with it; after, the import says
// that it replaced the file. The old contents are in rida.ini~ either way.
int held_out = -1;

TEST_F(TextCommands, ASignalDuringAnImportKeepsTheOldFileAndSaysWhatHappened) {
    const std::string image = crafted_image();
    std::string changed = image;
    put_word(changed, province_at(0) + GOLD, 500);
    for (const bool renamed : {false, true}) {
        for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
            SCOPED_TRACE(std::string(strsignal(sig)) + (renamed ? " after the rename" : " at the rename"));
            for (const std::string& name : names_in(".")) fs::remove(name);
            write_bytes("rida.ini", image);
            write_bytes("one.csv", "国番号,金\n1,500\n");
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            int err[2];
            ASSERT_EQ(pipe(err), 0);
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                close(err[0]);
                dup2(err[1], STDERR_FILENO);
                held_out = fds[1];
                set_up_process();
                on_ending_signal_cleanup(remove_unfinished_file);
                if (renamed) {
                    file_ops.renameat = [](int from_dir, const char* from, int to_dir, const char* to,
                                           unsigned flags) -> int {
                        if (::renameat2(from_dir, from, to_dir, to, flags) != 0) return -1;
                        (void)!write(held_out, "h", 1);
                        for (;;) pause();
                    };
                } else {
                    file_ops.renameat = [](int, const char*, int, const char*, unsigned) -> int {
                        (void)!write(held_out, "h", 1);
                        for (;;) pause();
                    };
                }
                char a0[] = "one.csv";
                char* args[] = {a0};
                _exit(run_import(1, args));
            }
            close(fds[1]);
            close(err[1]);
            char held = 0;
            const bool reached = read(fds[0], &held, 1) == 1;
            close(fds[0]);
            const std::set<std::string> named = names_in(".");
            kill(pid, sig);
            int status = 0;
            waitpid(pid, &status, 0);
            std::string said;
            char buffer[512];
            for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
                said.append(buffer, static_cast<std::size_t>(n));
            close(err[0]);
            ASSERT_TRUE(reached) << "the import never reached the rename";
            // The new file's temporary name until the rename; just after an exchange, the old file's.
            EXPECT_TRUE(named.size() == 4u || (renamed && named.size() == 3u)) << named.size();
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
            EXPECT_EQ(names_in("."), (std::set<std::string>{"one.csv", "rida.ini", "rida.ini~"}));
            EXPECT_EQ(read_bytes("rida.ini"), renamed ? changed : image);
            EXPECT_EQ(read_bytes("rida.ini~"), image);
            EXPECT_EQ(said, renamed
                                ? "zerariri: rida.ini: the file was replaced by the import before a signal ended it\n"
                                : "");
        }
    }
}

}  // namespace

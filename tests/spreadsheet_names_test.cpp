// Names that spreadsheets would read as numbers, dates, truth values or
// formulas, through the spreadsheet form of the CSV and back.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "data/fields.h"
#include "data/name_text.h"
#include "data/scenario_image.h"
#include "data/spreadsheet_text.h"
#include "editor/scenario_csv.h"

namespace {

// Each kind, in both widths where a Japanese input method types the other:
// numbers in every notation, percentages, currency amounts, fractions, dates,
// times, truth values and the formula signs; and a ' and a quote.
constexpr const char* province_names[ENTRY_COUNT] = {
    "0042", "１２３", "1E5", "50%",  "$100", "￥100", "1/2",  "12:30",
    "TRUE", "false",  "－3", "=1+1", "+3",   "-3",    "@SUM", "1 1/2",
};
// Both lists go by row: entry 1 gets 0042 and ＝１. A list shorter than ENTRY_COUNT would end in
// null pointers.
constexpr const char* daimyo_names[ENTRY_COUNT] = {
    "＝１",     "＋１", "＠A",    "1,000", "(5)",  "１．５", "2024-01-01", "1月2日",
    "12:30:00", "True", "１／２", "１e５", "'abc", "\"1\"",  "1e-3",       "-",
};
constexpr int PROVINCE_NAME = 0, DAIMYO_NAME = 8;  // field indexes

// Only the names differ from the built-in scenario, so the numbers in the saved texts below are
// the built-in ones and have to change with them.
scenario_image names_image() {
    scenario_image image = built_in_scenario();
    for (int r = 0; r < ENTRY_COUNT; ++r) {
        for (const auto& [f, name] : {std::pair{PROVINCE_NAME, province_names[r]}, {DAIMYO_NAME, daimyo_names[r]}}) {
            std::string bytes;
            // A failed conversion is reported without ending the test, since the ASSERT macros
            // need a function that returns void.
            EXPECT_EQ(utf8_to_name(name, bytes), text_fault::none) << name;
            store_name(f, r, bytes, image);
        }
    }
    return image;
}

// What gnumeric 1.12 (ssconvert) and LibreOffice 7.4 (headless, Japanese,
// special numbers detected, formulas evaluated) saved of names_image()'s
// spreadsheet form, opened as it is.
constexpr std::string_view saved_by_gnumeric =
    "国番号,国名,金,米,町,石高,忠誠,兵力,訓練,大名,政治,戦闘,魅力,links,word_34,word_36,word_88\n"
    "1,0042,42,52,36,42,48,62,40,＝１,67,76,60,BC,0,0,1\n"
    "2,１２３,32,24,24,28,30,30,43,＋１,43,54,35,ACDEHI,0,1,1\n"
    "3,1E5,38,49,40,52,45,53,52,＠A,43,54,41,ABI,0,2,1\n"
    "4,50%,72,76,70,64,75,76,71,\"1,000\",83,74,72,BEFH,0,3,1\n"
    "5,$100,54,34,30,31,22,22,40,(5),53,42,58,BD,0,4,1\n"
    "6,￥100,64,72,65,77,72,92,70,１．５,86,87,80,DGH,0,5,1\n"
    "7,1/2,64,65,60,68,67,88,60,2024-01-01,86,82,78,FHL,0,6,1\n"
    "8,12:30,76,102,80,86,72,110,82,1月2日,92,94,91,BDFGIJL,0,7,1\n"
    "9,TRUE,79,103,68,79,80,100,81,12:30:00,72,96,89,BCHJ,0,8,1\n"
    "10,false,64,68,70,82,82,56,74,True,70,78,80,HIKLO,0,9,1\n"
    "11,－3,33,24,26,32,38,20,32,１／２,34,24,50,JO,0,10,1\n"
    "12,=1+1,82,104,80,80,62,101,75,１e５,96,95,86,GHJMNO,0,11,1\n"
    "13,+3,35,42,38,40,38,20,50,'abc,53,42,45,LNP,0,12,1\n"
    "14,-3,62,68,64,42,38,45,43,\"=\"\"\"\"\"\"1\"\"\"\"\"\"\",47,63,60,LMOP,0,13,1\n"
    "15,@SUM,45,62,53,50,52,53,52,1e-3,63,44,35,JKLN,0,14,1\n"
    "16,\"1 1/2\",64,91,72,70,77,81,65,-,73,72,69,MN,0,15,1\n";
// This differs from the gnumeric text in two rows. For entry 14, whose daimyo name is a 1 in
// quotes, gnumeric kept the formula, its quotes doubled once for the formula and again for the
// CSV, while LibreOffice saved the value, doubled once. For entry 16 only gnumeric puts 1 1/2 in
// quotes.
constexpr std::string_view saved_by_libreoffice =
    "国番号,国名,金,米,町,石高,忠誠,兵力,訓練,大名,政治,戦闘,魅力,links,word_34,word_36,word_88\n"
    "1,0042,42,52,36,42,48,62,40,＝１,67,76,60,BC,0,0,1\n"
    "2,１２３,32,24,24,28,30,30,43,＋１,43,54,35,ACDEHI,0,1,1\n"
    "3,1E5,38,49,40,52,45,53,52,＠A,43,54,41,ABI,0,2,1\n"
    "4,50%,72,76,70,64,75,76,71,\"1,000\",83,74,72,BEFH,0,3,1\n"
    "5,$100,54,34,30,31,22,22,40,(5),53,42,58,BD,0,4,1\n"
    "6,￥100,64,72,65,77,72,92,70,１．５,86,87,80,DGH,0,5,1\n"
    "7,1/2,64,65,60,68,67,88,60,2024-01-01,86,82,78,FHL,0,6,1\n"
    "8,12:30,76,102,80,86,72,110,82,1月2日,92,94,91,BDFGIJL,0,7,1\n"
    "9,TRUE,79,103,68,79,80,100,81,12:30:00,72,96,89,BCHJ,0,8,1\n"
    "10,false,64,68,70,82,82,56,74,True,70,78,80,HIKLO,0,9,1\n"
    "11,－3,33,24,26,32,38,20,32,１／２,34,24,50,JO,0,10,1\n"
    "12,=1+1,82,104,80,80,62,101,75,１e５,96,95,86,GHJMNO,0,11,1\n"
    "13,+3,35,42,38,40,38,20,50,'abc,53,42,45,LNP,0,12,1\n"
    "14,-3,62,68,64,42,38,45,43,\"\"\"1\"\"\",47,63,60,LMOP,0,13,1\n"
    "15,@SUM,45,62,53,50,52,53,52,1e-3,63,44,35,JKLN,0,14,1\n"
    "16,1 1/2,64,91,72,70,77,81,65,-,73,72,69,MN,0,15,1\n";

TEST(SpreadsheetNames, EveryNameThatWouldReadAsAValueIsATextFormula) {
    const scenario_image image = names_image();
    const std::string sheet = image_to_csv(image, csv_form::spreadsheet);
    // A name is wrapped twice: 0042 becomes ="0042", then the CSV doubles those quotes and
    // encloses the cell. The name "1" brings its own quotes, which double at both steps, so that
    // six stand between the = and the 1. The commas at the ends make each match reach the cell's
    // edge.
    for (const char* cell : {"\r\n1,\"=\"\"0042\"\"\",", ",\"=\"\"＝１\"\"\",", ",\"=\"\"1,000\"\"\",",
                             ",\"=\"\"'abc\"\"\",", ",\"=\"\"\"\"\"\"1\"\"\"\"\"\"\",", ",\"=\"\"-\"\"\","}) {
        EXPECT_NE(sheet.find(cell), std::string::npos) << cell;
    }
    // Names no spreadsheet reads as anything else stay as they are, and so
    // does the exact form.
    EXPECT_NE(image_to_csv(built_in_scenario(), csv_form::spreadsheet).find("\r\n1,奥羽,42,"), std::string::npos);
    const std::string exact = image_to_csv(image);
    EXPECT_NE(exact.find("\n1,0042,42,"), std::string::npos);
    EXPECT_EQ(exact.find("=\"\""), std::string::npos);
}

TEST(SpreadsheetNames, WhatSpreadsheetsSaveOfThemChangesNoCell) {
    const scenario_image image = names_image();
    const std::string sheet = image_to_csv(image, csv_form::spreadsheet);
    for (const std::string_view csv : {std::string_view(sheet), saved_by_gnumeric, saved_by_libreoffice}) {
        // Each text is read over a fresh copy of the image it came from, so a name read wrongly
        // shows as a changed cell and cannot carry over into the next round.
        scenario_image imported = image;
        const csv_outcome outcome = csv_to_image(csv, imported);
        for (const csv_problem& p : outcome.problems) ADD_FAILURE() << p.line << ": " << p.column << ": " << p.what;
        EXPECT_EQ(outcome.cells_changed, 0);
        // The bytes are compared too, since the count is only what the import reports.
        EXPECT_EQ(image_bytes(imported), image_bytes(image));
    }
}

TEST(SpreadsheetNames, ATextFormulaIsReadAsTheTextInside) {
    // Inside the outer quotes each quote has to be doubled: ="a""b" holds a"b, while ="a"b" has a
    // lone one and is refused. Nothing may stand before the =, not even a blank, and =0042 has no
    // quotes at all.
    const struct {
        std::string_view cell;
        bool formula;
        std::string_view text;
    } cases[] = {
        {"=\"0042\"", true, "0042"}, {"=\"a\"\"b\"", true, "a\"b"}, {"=\"\"", true, ""},
        {"=\"\"\"\"", true, "\""},   {"=\"a\"b\"", false, ""},      {"=\"a", false, ""},
        {"=\"\"\"", false, ""},      {"=0042", false, ""},          {" =\"1\"", false, ""},
    };
    for (const auto& c : cases) {
        // The start value shows that the empty text of ="" was really written and not just left
        // over.
        std::string text = "unchanged";
        EXPECT_EQ(read_text_formula(c.cell, text), c.formula) << c.cell;
        if (c.formula) {
            EXPECT_EQ(text, c.text) << c.cell;
            EXPECT_EQ(text_formula(text), c.cell);
        }
    }
    // A text formula given for a new name stores the text; one that is no text
    // formula is a name as it stands.
    scenario_image image = built_in_scenario();
    // With the CSV quoting removed, the second name is ="a"b, which does not end in a quote and so
    // is stored as it stands.
    ASSERT_FALSE(csv_to_image("国番号,国名,大名\n1,\"=\"\"0042\"\"\",\"=\"\"a\"\"b\"\n", image).failed());
    EXPECT_EQ(stored_name(PROVINCE_NAME, 0, image), "0042");
    EXPECT_EQ(stored_name(DAIMYO_NAME, 0, image), "=\"a\"b");
}

TEST(SpreadsheetNames, WhatReadsAsAValue) {
    // One digit anywhere is enough, as in x1. A sign counts at the start, even alone or after a
    // wide blank, and a truth value in either case or width, also with blanks around it.
    for (const char* text :
         {"0042", "１２３", "x1", "TRUE", "ｆａｌｓｅ", " true ", "=", "＋", "－x", "@", "＠", "'a", "　=x"}) {
        EXPECT_TRUE(reads_as_value(text)) << text;
    }
    // Kanji and Roman numerals are no digits here, a sign further inside does not count, and TRUEX
    // is no truth value.
    for (const char* text : {"奥羽", "伊達 政宗", "TRUEX", "一二三", "Ⅻ", "x-y", "", "a=b"}) {
        EXPECT_FALSE(reads_as_value(text)) << text;
    }
}

}  // namespace

/*
 * Holds the CSV code to fixed answers: splitting text into records, writing records, picking the
 * separator and working out an encoding. Two tests walk tables of cases, whose names appear in the
 * failure messages. Another feeds the writer's text to the reader and expects the same fields
 * back. The tests share no variables, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/csv.h"
#include "data/csv_encoding.h"

namespace {

using fields = std::vector<std::string>;

// An empty fault text means that the record was read.
struct csv_case {
    const char* name;
    std::string text;
    std::vector<csv_record> records;
};

TEST(Csv, ReadsRecordsWithTheirLinesAndFaults) {
    // The byte order mark has a literal of its own because a hex escape runs on through every hex
    // digit: \xBF followed directly by a would be read as one number.
    const csv_case cases[] = {
        {"plain, LF", "a,b\n1,2\n", {{1, {"a", "b"}, ""}, {2, {"1", "2"}, ""}}},
        {"CRLF, no final line end", "a,b\r\n1,2", {{1, {"a", "b"}, ""}, {2, {"1", "2"}, ""}}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "a\n",
         {{1, {"a"}, ""}}},
        {"empty fields", ",\n", {{1, {"", ""}, ""}}},
        {"empty lines hold no record", "\n\r\na\n\n", {{3, {"a"}, ""}}},
        {"quoted comma, quote and line ends",
         "\"x,\"\"y\"\"\r\nz\",w\nq\n",
         {{1, {"x,\"y\"\r\nz", "w"}, ""}, {3, {"q"}, ""}}},
        // CR alone ends a line, as old Macintosh programs write them.
        {"CR-only line ends", "a,b\r1,2\r\r3\r", {{1, {"a", "b"}, ""}, {2, {"1", "2"}, ""}, {4, {"3"}, ""}}},
        {"line ends mixed", "a\rb\nc\r\nd", {{1, {"a"}, ""}, {2, {"b"}, ""}, {3, {"c"}, ""}, {4, {"d"}, ""}}},
        {"a quoted CR is text, and a line", "\"x\ry\",z\rq", {{1, {"x\ry", "z"}, ""}, {3, {"q"}, ""}}},
        {"blanks stay: dropping them is the reader's choice", " a ,\" b \"\n", {{1, {" a ", " b "}, ""}}},
        // A faulty record's fields are not handed on; reading goes on at the next line.
        {"quote inside a plain field",
         "a\"b,c\nd\n",
         {{1, {}, "a quote inside a field that does not begin with one"}, {2, {"d"}, ""}}},
        {"text after the closing quote",
         "\"a\"b,c\rd\n",
         {{1, {}, "text after the closing quote of a field"}, {2, {"d"}, ""}}},
        {"a quoted field that never ends", "a\n\"b\nc\n", {{1, {"a"}, ""}, {2, {}, "a quoted field that never ends"}}},
    };
    for (const csv_case& c : cases) {
        const std::vector<csv_record> got = read_csv(c.text);
        // Stops on a wrong count, since the loop below indexes the expected records by the size of
        // got.
        ASSERT_EQ(got.size(), c.records.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].line, c.records[i].line) << c.name << ", record " << i;
            EXPECT_EQ(got[i].fields, c.records[i].fields) << c.name << ", record " << i;
            EXPECT_EQ(got[i].fault, c.records[i].fault) << c.name << ", record " << i;
        }
    }
}

TEST(Csv, QuotesOnlyWhereNeededAndReadsBackWhatItWrote) {
    EXPECT_EQ(csv_line({"1", "伊達 政宗", ""}), "1,伊達 政宗,\n");
    EXPECT_EQ(csv_line({"a,b", "say \"hi\"", "x\ny", "\r"}), "\"a,b\",\"say \"\"hi\"\"\",\"x\ny\",\"\r\"\n");
    // The byte order mark is not at the start of the text here, so it must survive as data.
    const fields tricky = {"", "\"", ",", "\r\n", " a ", "\xEF\xBB\xBF"};
    const std::vector<csv_record> back = read_csv(csv_line(tricky) + csv_line(tricky));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].fields, tricky);
    EXPECT_EQ(back[1].fields, tricky);
    EXPECT_EQ(back[1].line, 3);  // the first record takes two lines
    // The predicate asks for quotes beyond the needed ones. It looks at the first character only,
    // so " a" is quoted and "b " is not.
    const auto blank_edged = [](std::string_view f) { return f.starts_with(' '); };
    EXPECT_EQ(csv_line({" a", "b "}, "\r\n", blank_edged), "\" a\",b \r\n");
}

TEST(Csv, TabsMakeTheSeparatorOnlyWhereTheHeaderHasNoComma) {
    EXPECT_EQ(csv_separator("a\tb\n1,2\n"), '\t');
    EXPECT_EQ(csv_separator("\r\n\na\tb"), '\t');   // the first line that holds a record
    EXPECT_EQ(csv_separator("a\tb\r1,2\r"), '\t');  // a CR ends the header too
    EXPECT_EQ(csv_separator("a,b\t\n"), ',');
    EXPECT_EQ(csv_separator("a\n1\t2\n"), ',');
    EXPECT_EQ(csv_separator(""), ',');
    const std::vector<csv_record> got = read_csv("a\t\"b\tc\"\tx,d\n", '\t');
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].fields, (fields{"a", "b\tc", "x,d"}));
}

TEST(CsvEncoding, UTF8WhereItIsThatAsAWholeElseShiftJisElseTheLineWhereBothEnd) {
    const struct {
        const char* name;
        std::string bytes;
        csv_encoding encoding;
        std::string utf8;
        int bad_line;
    } cases[] = {
        {"ASCII", "a,b\n", csv_encoding::utf8, "a,b\n", 0},
        {"UTF-8 that is Shift_JIS too", "\xE5\xB2\xA9", csv_encoding::utf8, "岩", 0},
        {"Shift_JIS", "\x97\xA4\x89\x9C\r\n\xB1\x81\x40\t", csv_encoding::cp932, "陸奥\r\nｱ\u3000\t", 0},
        {"a byte order mark, then Shift_JIS", "\xEF\xBB\xBF\n\x97\xA4", csv_encoding::neither, "", 2},
        {"neither on line 3", "a\nb\n\x80\n", csv_encoding::neither, "", 3},
        {"lines ended by CR and CRLF", "a\rb\r\n\x80", csv_encoding::neither, "", 3},
        {"Shift_JIS ended by CR", "\x97\xA4\r\x97\r\n", csv_encoding::neither, "", 2},
        {"UTF-8, then Shift_JIS", "\xE9\x87\x91\n\n\x97\xA4\n", csv_encoding::neither, "", 3},
        {"Shift_JIS, then UTF-8", "\x97\xA4\n\xE9\x87\x91\n", csv_encoding::neither, "", 2},
        {"a lead byte at the end", "a\x97", csv_encoding::neither, "", 1},
        {"a pair assigned nothing", "\x85\x40", csv_encoding::neither, "", 1},
    };
    for (const auto& c : cases) {
        const decoded_csv got = decode_csv(c.bytes);
        EXPECT_EQ(got.encoding, c.encoding) << c.name;
        EXPECT_EQ(got.utf8, c.utf8) << c.name;
        EXPECT_EQ(got.bad_line, c.bad_line) << c.name;
    }
}

}  // namespace

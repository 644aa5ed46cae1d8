#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/csv.h"

namespace {

using fields = std::vector<std::string>;

struct csv_case {
    const char* name;
    std::string text;
    std::vector<csv_record> records;
};

TEST(Csv, ReadsRecordsWithTheirLinesAndFaults) {
    const csv_case cases[] = {
        {"plain, LF", "a,b\n1,2\n", {{1, {"a", "b"}, ""}, {2, {"1", "2"}, ""}}},
        {"CRLF, no final line end", "a,b\r\n1,2", {{1, {"a", "b"}, ""}, {2, {"1", "2"}, ""}}},
        {"byte order mark", "\xEF\xBB\xBF" "a\n", {{1, {"a"}, ""}}},
        {"empty fields", ",\n", {{1, {"", ""}, ""}}},
        {"empty lines hold no record", "\n\r\na\n\n", {{3, {"a"}, ""}}},
        {"quoted comma, quote and line ends", "\"x,\"\"y\"\"\r\nz\",w\nq\n",
         {{1, {"x,\"y\"\r\nz", "w"}, ""}, {3, {"q"}, ""}}},
        {"a lone CR is text", "a\rb\n", {{1, {"a\rb"}, ""}}},
        {"quote inside a plain field, then reading goes on", "a\"b,c\nd\n",
         {{1, {"a"}, "a quote inside a field that does not begin with one"}, {2, {"d"}, ""}}},
        {"text after the closing quote", "\"a\"b,c\nd\n",
         {{1, {"a"}, "text after the closing quote of a field"}, {2, {"d"}, ""}}},
        {"a quoted field that never ends", "a\n\"b\nc\n", {{1, {"a"}, ""}, {2, {"b\nc\n"}, "a quoted field that never ends"}}},
    };
    for (const csv_case& c : cases) {
        const std::vector<csv_record> got = read_csv(c.text);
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
    const fields tricky = {"", "\"", ",", "\r\n", " a ", "\xEF\xBB\xBF"};
    const std::vector<csv_record> back = read_csv(csv_line(tricky) + csv_line(tricky));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].fields, tricky);
    EXPECT_EQ(back[1].fields, tricky);
    EXPECT_EQ(back[1].line, 3);  // the first record takes two lines
}

}  // namespace

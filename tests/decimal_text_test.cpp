// The digit writer of the signal handlers: every digit in place, none past the count.
#include <gtest/gtest.h>

#include <string>

#include "text/decimal_text.h"

TEST(write_decimal, writes_each_digit_and_nothing_after) {
    const struct {
        unsigned n;
        const char* digits;
    } cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {99, "99"}, {100, "100"}, {4294967295u, "4294967295"}};
    for (const auto& c : cases) {
        std::string out(MAX_DECIMAL_DIGITS + 1, '#');
        const std::size_t count = write_decimal(c.n, out.data());
        EXPECT_EQ(out.substr(0, count), c.digits) << c.n;
        EXPECT_EQ(out.substr(count), std::string(out.size() - count, '#')) << c.n;
    }
}

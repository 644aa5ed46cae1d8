#include "console/message_row.h"

#include "console/console.h"
#include "console/cp932.h"

namespace {

int row = 0;

}  // namespace

void set_message_row(int r) { row = r; }
int message_row() { return row; }

std::string covering(std::string_view text, std::size_t columns) {
    static const std::string space = cp932("　");
    std::string covered(text);
    while (covered.size() + 1 < columns) covered += space;
    if (covered.size() < columns) covered += ' ';
    return covered;
}

void put_message(std::string_view text, std::size_t columns) {
    set_cursor(0, row);
    put_text(covering(text, columns));
}

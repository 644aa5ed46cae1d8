// A data file that writes on the message row, with the declaration written out
// instead of included: linked with the data layer and what it builds on it
// must not link, linked with the console it does.
#include <cstddef>
#include <string_view>

void put_message(int row, std::string_view text, std::size_t columns);

void say_saved() { put_message(23, "saved", 0); }

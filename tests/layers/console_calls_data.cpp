// A console file that calls into the data layer, above it, with the declaration
// written out instead of included: linked with the console and the layers below
// it must not link, linked with the data layer too it does.
#include <string>
#include <string_view>

std::string name_to_utf8(std::string_view bytes);

std::string shown_name() { return name_to_utf8("name"); }

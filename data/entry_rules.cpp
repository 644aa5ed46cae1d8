#include "data/entry_rules.h"

#include "data/name_text.h"

name_faults check_name(const field_def& field, std::string_view name) {
    name_faults faults;
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        wchar_t wc = 0;
        const std::size_t size = cp932_char_at(name, i, wc);
        if (b < 0x20 || b == 0x7F) faults.control = true;
        else if (wc == 0) faults.invalid = true;
        i += size;
    }
    faults.empty = name.empty();
    faults.too_long = name.size() > static_cast<std::size_t>(field.limit);
    return faults;
}

bool number_fits(const field_def& field, long value) { return value >= MIN_NUMBER && value <= field.limit; }

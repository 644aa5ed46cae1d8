// What cell entry stores, for the table screen and for the commands that
// change the tables from text alike.
#pragma once

#include <string_view>

#include "data/fields.h"

constexpr long MIN_NUMBER = 1;  // the largest is the field's limit

// What keeps a name (code page 932 bytes, without its terminator) from being
// one that cell entry stores into a field.
struct name_faults {
    bool control = false;   // a byte below 0x20, or 0x7F
    bool invalid = false;   // bytes that are no character of code page 932
    bool empty = false;
    bool too_long = false;  // longer than the field's limit
    bool any() const { return control || invalid || empty || too_long; }
};

name_faults check_name(const field_def& field, std::string_view name);
bool number_fits(const field_def& field, long value);

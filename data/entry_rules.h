// What cell entry stores, for the table screen and for the commands that
// change the tables from text alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/fields.h"

// Where typed numbers stop growing: beyond every field's max, so that they stay
// out of range instead of wrapping into it.
constexpr long SATURATED_NUMBER = 1000000;

// What keeps a name (code page 932 bytes, without its terminator) from being
// one that cell entry stores into a field.
struct name_faults {
    bool control = false;   // a byte below 0x20, or 0x7F
    bool invalid = false;   // bytes that are no character of code page 932
    bool empty = false;     // shorter than the field's min, which is 1
    bool too_long = false;  // longer than the field's max
    bool any() const { return control || invalid || empty || too_long; }
};

name_faults check_name(const field_def& field, std::string_view name);

bool number_fits(const field_def& field, long value);

// What keeps a letter from standing among the links of province r: the
// letters A to P name the sixteen provinces, and none links to itself.
enum class link_fault { none, no_province, own_province };
link_fault check_link(int r, char32_t letter);

// The two ways numbers come as text.
enum class number_text {
    // A line typed into a cell: leading white space, an optional sign, then
    // the digits up to the first non-digit; 0 where there are none.
    typed,
    // A cell of a CSV file: an optional sign and digits, nothing else.
    whole,
};

// The decimal number in code page 932 text, its full-width digits and signs
// read as their ASCII forms, or nothing where the text is no number of that
// form. Values beyond every field's range saturate at SATURATED_NUMBER, so
// that they stay out of range instead of wrapping into it.
std::optional<long> read_number(std::string_view cp932, number_text form);

// Code page 932 text with its full-width digits (０ to ９) and signs (＋ －)
// turned into their ASCII forms, every other byte kept: what a Japanese input
// method sends for a number, read as the number it shows.
std::string fold_full_width_number(std::string_view cp932);

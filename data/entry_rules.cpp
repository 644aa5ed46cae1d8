/*
 * Decides what text may enter a field and turns number text into values, working on code page 932
 * bytes. Names are checked character by character and numbers are folded to ASCII before they are
 * parsed. Parsing does not apply a field's range: read_number only saturates, and number_fits has
 * to be asked before the value is narrowed for storing.
 */
#include "data/entry_rules.h"

#include <algorithm>
#include <charconv>

#include "data/name_text.h"
#include "data/tables.h"
#include "text/cp932.h"

name_faults check_name(const field_def& field, std::string_view name) {
    name_faults faults;
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        wchar_t wc = 0;
        const std::size_t size = cp932_char_at(name, i, wc);
        // Tested first, so a control byte is reported as control and not as invalid too.
        if (b < 0x20 || b == 0x7F) faults.control = true;
        else if (wc == 0) faults.invalid = true;
        i += size;
    }
    // Lengths count bytes, not characters: a two-byte character uses up two of the field's max.
    faults.empty = name.size() < static_cast<std::size_t>(field.min);
    faults.too_long = name.size() > static_cast<std::size_t>(field.max);
    return faults;
}

bool number_fits(const field_def& field, long value) { return value >= field.min && value <= field.max; }

// The ASCII form of a full-width digit or sign, or 0 for any other character.
static char ascii_form(unsigned char lead, unsigned char trail) {
    // ０ to ９, ＋ and －
    if (lead == 0x82 && trail >= 0x4F && trail <= 0x58) return static_cast<char>('0' + (trail - 0x4F));
    if (lead == 0x81 && trail == 0x7B) return '+';
    if (lead == 0x81 && trail == 0x7C) return '-';
    return 0;
}

// Walks by character, so the second byte of a pair is never taken for the first byte of a
// full-width digit. The bytes 82 54 become '5', since 0x54 - 0x4F is 5.
std::string fold_full_width_number(std::string_view cp932) {
    std::string out;
    for (std::size_t i = 0; i < cp932.size();) {
        const auto lead = static_cast<unsigned char>(cp932[i]);
        // 0 stands in at the last byte, so nothing is read past the end.
        const auto trail = i + 1 < cp932.size() ? static_cast<unsigned char>(cp932[i + 1]) : 0;
        if (!starts_pair(lead, trail)) {
            out += cp932[i++];
            continue;
        }
        const char ascii = ascii_form(lead, trail);
        if (ascii != 0) out += ascii;
        else out.append(cp932.substr(i, 2));
        i += 2;
    }
    return out;
}

// For "12abc", typed gives 12 and whole gives nothing; for an empty text, typed gives 0 and whole
// gives nothing.
std::optional<long> read_number(std::string_view cp932, number_text form) {
    const std::string text = fold_full_width_number(cp932);
    const char* at = text.data();
    const char* const end = at + text.size();
    if (form == number_text::typed) {
        while (at != end && (*at == ' ' || (*at >= '\t' && *at <= '\r'))) ++at;
    }
    const bool negative = at != end && *at == '-';
    if (at != end && (*at == '+' || *at == '-')) ++at;
    // Unsigned, from_chars takes no sign of its own: "+-5" has no digits.
    unsigned long digits = 0;
    const auto [stop, error] = std::from_chars(at, end, digits);
    // On overflow from_chars leaves digits at 0, which could pass as a valid entry; the saturated
    // value cannot.
    if (error == std::errc::result_out_of_range) digits = SATURATED_NUMBER;
    if (form == number_text::whole && (error == std::errc::invalid_argument || stop != end)) return std::nullopt;
    // The minimum is taken while still unsigned, so the cast to long cannot overflow.
    const long value = static_cast<long>(std::min(digits, static_cast<unsigned long>(SATURATED_NUMBER)));
    return negative ? -value : value;
}

// For r = 2, 'C' is own_province, 'P' is fine, and 'Q' and 'c' are no_province.
link_fault check_link(int r, char32_t letter) {
    if (letter < 'A' || letter >= static_cast<char32_t>('A' + ENTRY_COUNT)) return link_fault::no_province;
    return letter == static_cast<char32_t>('A' + r) ? link_fault::own_province : link_fault::none;
}

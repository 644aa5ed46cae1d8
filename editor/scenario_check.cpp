#include "editor/scenario_check.h"

#include <cstdio>

#include "data/entry_rules.h"
#include "data/fields.h"
#include "data/image_read.h"
#include "data/scenario_image.h"
#include "editor/column_headings.h"
#include "editor/scenario_faults.h"

namespace {

std::string where(int r, std::string_view column) {
    return column_headings()[0] + " " + std::to_string(r + 1) + ", " + std::string(column) + ": ";
}

std::string letter(char c) {
    if (c > ' ' && c < 0x7F) return std::string("'") + c + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(c));
    return hex;
}

void check_name_field(const scenario_image& image, int f, int r, std::vector<finding>& out) {
    const field_def& field = field_table[f];
    const std::string at = where(r, column_headings()[f + 1]);
    const std::string_view name = stored_name(f, r, image);
    if (name.size() == NAME_SIZE) out.push_back({false, at + "no terminator within its 20 bytes"});
    for (const std::string& text : name_fault_texts(field, name)) out.push_back({false, at + text});
}

void check_number_field(const scenario_image& image, int f, int r, std::vector<finding>& out) {
    const field_def& field = field_table[f];
    const int value = stored_number(f, r, image);
    if (number_fits(field, value)) return;
    out.push_back({false, where(r, column_headings()[f + 1]) + std::to_string(value) + " is not from " +
                              std::to_string(field.min) + " to " + std::to_string(field.max)});
}

void check_links(const scenario_image& image, int r, std::vector<finding>& out) {
    const std::string at = where(r, column_headings()[LINKS_COLUMN]);
    const std::string_view links = stored_links(r, image);
    if (links.size() == LINKS_SIZE) out.push_back({false, at + "no terminator within its 50 bytes"});
    const char self = static_cast<char>('A' + r);
    for (const char c : links) {
        if (c < 'A' || c >= 'A' + ENTRY_COUNT) {
            out.push_back({false, at + no_province_text(letter(c))});
        } else if (c == self) {
            out.push_back({false, at + own_province_text(letter(c))});
        } else if (stored_links(c - 'A', image).find(self) == std::string_view::npos) {
            out.push_back({true, at + "lists " + letter(c) + ", which does not list " + letter(self) + " back"});
        }
    }
}

}  // namespace

std::vector<finding> check_file(std::string_view bytes) {
    if (bytes.size() < IMAGE_SIZE) {
        return {{false, short_file_reason(bytes.size())}};
    }
    std::vector<finding> out;
    if (bytes.size() > IMAGE_SIZE) {
        out.push_back(
            {false, "more than " + std::to_string(IMAGE_SIZE) + " bytes; the game and a save ignore the rest"});
    }
    const scenario_image image = image_from(bytes);
    for (int r = 0; r < ENTRY_COUNT; ++r) {
        for (int f = 0; f < FIELD_COUNT; ++f) {
            if (field_table[f].kind == field_kind::name) check_name_field(image, f, r, out);
            else check_number_field(image, f, r, out);
        }
        check_links(image, r, out);
    }
    return out;
}

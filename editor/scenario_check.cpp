/*
 * Judges the bytes of a data file and gathers the findings in one list, entry by entry. check_file
 * settles the size first: a short file yields a single finding, as it has no full image to read.
 * Otherwise each entry's fields and then its links go to the check functions, which append to the
 * same vector. The faults of a name or of the links are joined into one line by add_faults, while
 * links not returned become a note, which is no fault.
 */
#include "editor/scenario_check.h"

#include <algorithm>
#include <cstdio>

#include "data/entry_rules.h"
#include "data/fields.h"
#include "data/file_outcome.h"
#include "data/scenario_image.h"
#include "editor/column_headings.h"
#include "editor/scenario_faults.h"

namespace {

std::string where(int r, std::string_view column) {
    return column_headings()[0] + " " + std::to_string(r + 1) + ", " + std::string(column) + ": ";
}

// Visible ASCII stands in quotes, any other byte as hex: 'A' for 0x41, but 0x20 for a blank. Where
// char is signed, bytes from 0x80 up are negative and fail the first test; the cast keeps their
// hex at two digits.
std::string letter(char c) {
    if (c > ' ' && c < 0x7F) return std::string("'") + c + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(c));
    return hex;
}

// One line for a field, with every fault it has.
void add_faults(const std::string& at, const std::vector<std::string>& faults, std::vector<finding>& out) {
    if (faults.empty()) return;
    std::string text = at + faults.front();
    for (std::size_t i = 1; i < faults.size(); ++i) text += "; " + faults[i];
    out.push_back({false, text});
}

std::string times(long n) { return n == 1 ? "" : ", " + std::to_string(n) + " times"; }

void check_name_field(const scenario_image& image, int f, int r, std::vector<finding>& out) {
    const field_def& field = field_table[f];
    const std::string_view name = stored_name(f, r, image);
    std::vector<std::string> faults;
    if (name.size() == NAME_SIZE) faults.emplace_back("no terminator within its 20 bytes");
    for (std::string& text : name_fault_texts(field, name)) faults.push_back(std::move(text));
    // Heading 0 is the entry number's, so field f stands under heading f + 1.
    add_faults(where(r, column_headings()[f + 1]), faults, out);
}

void check_number_field(const scenario_image& image, int f, int r, std::vector<finding>& out) {
    const field_def& field = field_table[f];
    const int value = stored_number(f, r, image);
    if (number_fits(field, value)) return;
    out.push_back({false, where(r, column_headings()[f + 1]) + std::to_string(value) + " is not from " +
                              std::to_string(field.min) + " to " + std::to_string(field.max)});
}

// Each letter of the links is judged once, however often it stands there:
// one line for the field's faults, one note for the links not returned.
void check_links(const scenario_image& image, int r, std::vector<finding>& out) {
    const std::string at = where(r, column_headings()[LINKS_COLUMN]);
    const std::string_view links = stored_links(r, image);
    std::vector<std::string> faults;
    if (links.size() == LINKS_SIZE) faults.emplace_back("no terminator within its 50 bytes");
    std::string not_returned;
    long one_way = 0;
    // Entry 0 is 'A', entry 15 is 'P'; this is the letter the other province's links must hold.
    const char self = static_cast<char>('A' + r);
    for (std::size_t i = 0; i < links.size(); ++i) {
        const char c = links[i];
        // For links "BCB", the B at 2 is skipped because find gives 0; the count of 2 was already
        // taken at the first B.
        if (links.find(c) < i) continue;  // judged where it first stands
        const long n = std::count(links.begin(), links.end(), c);
        // The cast keeps a byte from 0x80 up from turning negative. The faults are ruled out
        // before the last branch, since c - 'A' is an entry's index only for a province's letter.
        const link_fault fault = check_link(r, static_cast<unsigned char>(c));
        if (fault == link_fault::no_province) {
            faults.push_back(no_province_text(letter(c)) + times(n));
        } else if (fault == link_fault::own_province) {
            faults.push_back(own_province_text(letter(c)) + times(n));
        } else if (stored_links(c - 'A', image).find(self) == std::string_view::npos) {
            // The count rises as the separator is chosen, so the first letter gets none; the total
            // then picks "does" or "do" below.
            not_returned += (one_way++ == 0 ? "" : ", ") + letter(c);
        }
    }
    add_faults(at, faults, out);
    if (one_way > 0) {
        out.push_back({true, at + "lists " + not_returned +
                                 (one_way == 1 ? ", which does not list " : ", which do not list ") + letter(self) +
                                 " back"});
    }
}

}  // namespace

std::vector<finding> check_file(std::string_view bytes) {
    if (bytes.size() < IMAGE_SIZE) {
        return {{false, reason_words(too_short("", bytes.size()))}};
    }
    std::vector<finding> out;
    if (bytes.size() > IMAGE_SIZE) {
        // Names the limit and not the file's size, as the bytes may have been read only to one
        // past the image. The tables are still checked.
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

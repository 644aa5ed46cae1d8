/*
 * Turns the flags of check_name into texts, and words two link faults around a letter the caller
 * has formatted.
 */
#include "editor/scenario_faults.h"

#include "data/entry_rules.h"

std::vector<std::string> name_fault_texts(const field_def& field, std::string_view name) {
    const name_faults faults = check_name(field, name);
    std::vector<std::string> texts;
    // The order matters: the CSV import shows only the first text.
    if (faults.invalid) texts.emplace_back("not valid Shift_JIS");
    if (faults.control) texts.emplace_back("holds a control character");
    if (faults.empty) texts.emplace_back("empty");
    if (faults.too_long) {
        // Counts bytes, not characters: eleven two-byte characters give 22.
        texts.push_back(std::to_string(name.size()) + " bytes in Shift_JIS, more than " + std::to_string(field.max));
    }
    return texts;
}

std::string no_province_text(const std::string& letter) { return letter + " names no province (A to P)"; }

std::string own_province_text(const std::string& letter) { return letter + " links the province to itself"; }

// The words for what is wrong with a field, one wording per fault, which
// --check says of a data file and the other commands alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/fields.h"

// What keeps name (code page 932 bytes) out of field, a text for each fault.
std::vector<std::string> name_fault_texts(const field_def& field, std::string_view name);

// A letter of the links, shown as the caller shows it, that names no province,
// or the province's own.
std::string no_province_text(const std::string& letter);
std::string own_province_text(const std::string& letter);

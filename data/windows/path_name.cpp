#include "data/path_name.h"

#include <windows.h>

#include "text/windows/wide_text.h"

namespace {

bool separator(char c) { return c == '\\' || c == '/'; }

// "C:", which names a drive's current folder: a name inside it needs no separator.
bool drive_alone(std::string_view folder) { return folder.size() == 2 && folder[1] == ':'; }

}  // namespace

path_parts split_path(std::string_view name) {
    const std::size_t cut = name.find_last_of(drive_alone(name.substr(0, 2)) ? "\\/:" : "\\/");
    if (cut == std::string_view::npos) return {"", std::string(name)};
    std::size_t end = cut + 1;
    while (end > 0 && separator(name[end - 1])) --end;
    // The root keeps its separator: "C:\", "\".
    if (end == 0 || name[end - 1] == ':') end = separator(name[cut]) ? end + 1 : end;
    return {std::string(name.substr(0, end)), std::string(name.substr(cut + 1))};
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.empty() && !separator(joined.back()) && !drive_alone(joined)) joined += '\\';
    return joined.append(name);
}

std::string full_path(std::string_view name) {
    const std::wstring wide = utf8_to_wide(std::string(name));
    // The call both makes the path full and takes out "." and "..".
    std::wstring full(MAX_PATH, L'\0');
    for (int tries = 0; tries < 2; ++tries) {
        const DWORD size = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (size == 0) break;
        if (size < full.size()) {
            full.resize(size);
            return wide_to_utf8(full);
        }
        full.resize(size);
    }
    return std::string(name);
}

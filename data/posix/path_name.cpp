/*
 * Names are cut and joined as text alone: no link is followed, so ".." after a link drops the link
 * itself. Only full_path asks the system anything, the current folder.
 */
#include "data/path_name.h"

#include <unistd.h>

#include <memory>
#include <vector>

path_parts split_path(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) return {"", std::string(name)};
    // "a//b" gives "a" and "b"; for "/b" end is 0, and the folder stays "/".
    std::size_t end = slash;
    while (end > 0 && name[end - 1] == '/') --end;
    return {end == 0 ? "/" : std::string(name.substr(0, end)), std::string(name.substr(slash + 1))};
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    // An empty folder gets no slash, which would make a relative name absolute.
    if (!joined.empty() && joined.back() != '/') joined += '/';
    return joined.append(name);
}

std::string full_path(std::string_view name) {
    std::string whole(name);
    if (!name.starts_with('/')) {
        // Given null, getcwd allocates the buffer, which free must release.
        const std::unique_ptr<char, decltype(&free)> here(getcwd(nullptr, 0), &free);
        if (!here) return whole;
        whole = join_path(here.get(), name);
    }
    // The parts between separators, "." dropped and ".." taking the one before
    // it away (above the root there is nothing to take).
    std::vector<std::string_view> parts;
    // The parts point into whole, which must stay unchanged until normal is built.
    const std::string_view text(whole);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('/', at), text.size());
        const std::string_view part = text.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string normal;
    for (const std::string_view part : parts) normal.append("/").append(part);
    return normal.empty() ? "/" : normal;
}

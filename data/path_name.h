// A file's name taken apart and put together in the system's own terms (its
// separators, drives and current folder), without the C++ library's path
// type, which brings the library's locale code into the program with it.
#pragma once

#include <string>
#include <string_view>

// The folder part of name, as the system reads it ("" where name has none)
// and its last part, the file's own name.
struct path_parts {
    std::string folder;
    std::string file;
};
path_parts split_path(std::string_view name);

// name inside folder, with one separator between them where folder needs one.
std::string join_path(std::string_view folder, std::string_view name);

// name as a full path from the root, with no "." or ".." parts and no doubled
// separators; name itself where the current folder is unknown.
std::string full_path(std::string_view name);

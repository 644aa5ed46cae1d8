/*
 * Flattens a file's extended attributes into text that compares with ==, and gives a file
 * attributes to look for.
 */
#include "attribute_helpers.h"

#include <acl/libacl.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace fs = std::filesystem;

std::string attributes_of(const fs::path& path) {
    char names[4096];
    const ssize_t size = listxattr(path.c_str(), names, sizeof names);
    // Sorts the lines, as listxattr promises no order; when it fails with -1, the text stays
    // empty.
    std::set<std::string> lines;
    for (ssize_t i = 0; i < size; i += static_cast<ssize_t>(std::strlen(names + i)) + 1) {
        char value[1024];
        const ssize_t n = getxattr(path.c_str(), names + i, value, sizeof value);
        lines.insert(std::string(names + i) + "=" + std::string(value, n < 0 ? 0 : static_cast<std::size_t>(n)));
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

bool give_attributes(const fs::path& path, std::string& why) {
    if (setxattr(path.c_str(), "user.zerariri", "kept", 4, 0) != 0) {
        why = std::string("the file system of $TMPDIR keeps no user. attributes: ") + std::strerror(errno);
        return false;
    }
    // The named user makes the mask entry mandatory, and the mode's group bits then show the
    // mask's rw- while the group keeps r--.
    acl_t acl = acl_from_text("u::rw-,u:65534:rw-,g::r--,m::rw-,o::---");
    const bool set = acl != nullptr && acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl) == 0;
    // Read errno before acl_free, which may change it.
    if (!set) why = std::string("the file system of $TMPDIR keeps no ACLs: ") + std::strerror(errno);
    if (acl != nullptr) acl_free(acl);
    return set;
}

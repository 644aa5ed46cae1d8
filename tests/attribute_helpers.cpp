/*
 * Puts extended attributes on a file and reads them back as one text, which a test can compare
 * before and after an operation.
 */
#include "attribute_helpers.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>

namespace fs = std::filesystem;

std::string attributes_of(const fs::path& path) {
    char names[4096];
    const ssize_t size = listxattr(path.c_str(), names, sizeof names);
    // The system promises no order for the names; sorted lines give equal text for equal
    // attributes.
    std::set<std::string> lines;
    // Names lie back to back, each with its terminator: "user.zerariri" takes 13 + 1 bytes. A
    // failed listing returns -1, which skips the loop.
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
    // u::rw-,u:65534:rw-,g::r--,m::rw-,o::--- as the kernel takes it: a version,
    // then each entry's tag, permissions and id (none for the owner, group and
    // others), little-endian, in the order of their tags.
    struct entry {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };
    constexpr std::uint32_t version = 2, no_id = 0xffffffff;
    // Tag 0x10 is the mask, which the file's group bits then show: rw-, though the group gets only
    // r--.
    const entry entries[] = {{0x01, 6, no_id}, {0x02, 6, 65534}, {0x04, 4, no_id}, {0x10, 6, no_id}, {0x20, 0, no_id}};
    std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
    // No padding in an entry: 4 + 5 * 8 = 44 bytes in all.
    for (const entry& e : entries) acl.append(reinterpret_cast<const char*>(&e), sizeof e);
    const bool set = setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    if (!set) why = std::string("the file system of $TMPDIR keeps no ACLs: ") + std::strerror(errno);
    return set;
}

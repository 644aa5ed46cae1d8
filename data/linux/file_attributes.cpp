#include "data/linux/file_attributes.h"

#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <vector>

namespace {

// What a new file must not be given: what only the kernel writes, the XFS
// internals that are the same facts under another name, and NFSv4 ACLs, which
// the server keeps by a model of its own.
constexpr std::array<std::string_view, 6> left_alone = {
    "security.evm", "trusted.SGI_", "xfsroot.", "afs.", "system.nfs4_acl", "system.nfs4acl",
};

bool copied(std::string_view name) {
    for (const std::string_view prefix : left_alone) {
        if (name.starts_with(prefix)) return false;
    }
    return true;
}

// The whole of what the call gives, in a buffer grown until it fits; -1 with
// errno where the call fails.
template <typename Call>
ssize_t read_sized(std::vector<char>& buffer, Call call) {
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size <= 0) return size;
        buffer.resize(static_cast<std::size_t>(size));
        const ssize_t got = call(buffer.data(), buffer.size());
        if (got >= 0 || errno != ERANGE) return got;  // ERANGE: it grew in between
    }
}

}  // namespace

// The ACL is the attribute system.posix_acl_access, which the kernel keeps in
// step with the permission bits: copied as one, it sets them as it sets the ACL.
int copy_attributes(int from, int to) {
    std::vector<char> names;
    const ssize_t size = read_sized(names, [from](char* list, std::size_t n) { return flistxattr(from, list, n); });
    if (size < 0) return errno == ENOTSUP ? 0 : -1;  // a file system that keeps none has none to give
    std::vector<char> value;
    for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
        const std::string_view name(names.data() + at);
        at += name.size() + 1;
        if (!copied(name)) continue;
        const ssize_t length = read_sized(
            value, [from, &name](char* bytes, std::size_t n) { return fgetxattr(from, name.data(), bytes, n); });
        if (length < 0) {
            if (errno == ENODATA) continue;  // removed since the list was read
            return -1;
        }
        if (fsetxattr(to, name.data(), value.data(), static_cast<std::size_t>(length), 0) != 0) return -1;
    }
    return 0;
}

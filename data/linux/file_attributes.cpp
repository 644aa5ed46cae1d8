#include "data/linux/file_attributes.h"

#include <acl/libacl.h>
#include <attr/libattr.h>

int copy_attributes(int from, int to) {
    // The ACL is left to perm_copy_fd, which also keeps the bits in step with it.
    return attr_copy_fd(nullptr, from, nullptr, to, attr_copy_check_permissions, nullptr) == 0 &&
                   perm_copy_fd(nullptr, from, nullptr, to, nullptr) == 0
               ? 0
               : -1;
}

/*
 * Translates errno values into faults with a single switch that touches no shared state and calls
 * nothing, which lets a signal handler use it. Several errors may share one fault, so the errno
 * value cannot be recovered from the result.
 */
#include "data/file_fault.h"

#include <cerrno>

file_fault common_fault_of(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return file_fault::no_such_file;  // ENOTDIR: a part of the way is no folder
        case EACCES:
        case EPERM: return file_fault::no_permission;
        case EROFS: return file_fault::read_only;
        case ENOSPC: return file_fault::disk_full;
        case EFBIG: return file_fault::too_large;
        case EINVAL:
        case EISDIR:
        case ENXIO: return file_fault::not_a_file;
        case ENAMETOOLONG: return file_fault::name_too_long;
        case ELOOP: return file_fault::too_many_links;
        case EMFILE:
        case ENFILE: return file_fault::too_many_open_files;
        case EEXIST: return file_fault::names_taken;
        case EBUSY:
        case ETXTBSY: return file_fault::held;
        case EIO: return file_fault::io_error;
        // A quota error would end here as well, so fault_of has to pick it out itself.
        default: return file_fault::other;
    }
}

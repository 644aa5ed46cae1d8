#include "data/file_fault.h"

#include <cerrno>

#include "data/windows/windows_errors.h"

namespace {

constexpr DWORD DISK_QUOTA_EXCEEDED = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, which mingw's headers lack

}  // namespace

int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH: return ENOENT;
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case DISK_QUOTA_EXCEEDED: return QUOTA_ERRNO;
        case ERROR_FILE_TOO_LARGE: return EFBIG;
        case ERROR_DIRECTORY:
        case ERROR_BAD_PATHNAME: return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        default: return EIO;
    }
}

file_fault fault_of(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return file_fault::no_such_file;
        case EACCES:
        case EPERM: return file_fault::no_permission;
        case EROFS: return file_fault::read_only;
        case ENOSPC: return file_fault::disk_full;
        case QUOTA_ERRNO: return file_fault::over_quota;
        case EFBIG: return file_fault::too_large;
        case EINVAL:
        case EISDIR: return file_fault::not_a_file;
        case ENAMETOOLONG: return file_fault::name_too_long;
        case EMFILE:
        case ENFILE: return file_fault::too_many_open_files;
        case EEXIST: return file_fault::names_taken;
        case EBUSY:
        case ETXTBSY: return file_fault::held;
        case EIO: return file_fault::io_error;
        default: return file_fault::other;
    }
}

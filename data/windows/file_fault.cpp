/*
 * Maps Windows error codes to errno values, often several to one, and sorts such values into
 * faults, the quota's here and the others through common_fault_of.
 */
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
        // fault_of compares with this same value, so 1295 becomes QUOTA_ERRNO here and over_quota
        // there.
        case DISK_QUOTA_EXCEEDED: return QUOTA_ERRNO;
        case ERROR_FILE_TOO_LARGE: return EFBIG;
        case ERROR_DIRECTORY:
        case ERROR_BAD_PATHNAME: return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        // A code not listed gives EIO, even 0 for success, so only a failed call's code belongs
        // here.
        default: return EIO;
    }
}

file_fault fault_of(int error) { return error == QUOTA_ERRNO ? file_fault::over_quota : common_fault_of(error); }

// Windows' errors as the errno values that the shared code takes them in.
#pragma once

#include <windows.h>

// The disk quota, which Windows reports and its C library has no errno for.
constexpr int QUOTA_ERRNO = 0x7101;

// The errno value of Windows' error error: the one table, for reads, saves
// and the emergency copy. EBUSY for a file another program holds open against
// the step (the save's move says ETXTBSY for one held against its
// replacement), EIO for an error of the device or one with no nearer value.
int errno_of(DWORD error);

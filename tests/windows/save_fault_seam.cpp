// The save's steps made to fail on Windows, through windows_file_ops.
#include "save_fault_seam.h"

#include <windows.h>

#include <cerrno>

#include "data/windows/windows_file_calls.h"

// Swaps entries of windows_file_ops for wrappers that ask fault_now or plan_write whether their
// step fails now; if so they set a Windows error and return the call's failure value, otherwise
// the real call runs. keep_calls has to come before install_step, because restore_calls and the
// move wrapper both use the copy it takes.
const system_under_test THIS_SYSTEM = {WINDOWS, true};

namespace {

windows_file_calls kept_calls{};

// The Windows error that each errno value of the cases stands for.
DWORD windows_error(int error) {
    switch (error) {
        case ENOSPC: return ERROR_DISK_FULL;
        case EACCES: return ERROR_ACCESS_DENIED;
        case EROFS: return ERROR_WRITE_PROTECT;
        case EMFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case EBUSY: return ERROR_SHARING_VIOLATION;
        // Any other value, EIO for one, comes out as a device error.
        default: return ERROR_IO_DEVICE;
    }
}

BOOL fails_with(int error) {
    SetLastError(windows_error(error));
    return FALSE;
}

HANDLE create(const wchar_t* path, DWORD access, DWORD share, DWORD disposition) {
    int error = disposition == CREATE_NEW ? fault_now(save_step::make_new) : 0;
    // Opening an existing file only to read it never asks for a fault.
    if (error == 0 && disposition == OPEN_EXISTING && (access & GENERIC_WRITE) != 0) {
        error = fault_now(save_step::open_old);
    }
    if (error != 0) {
        fails_with(error);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A plan can also cut a write short: with size 100 and take 10, WriteFile gets 10 bytes and still
// succeeds, so the caller has to look at written.
BOOL write_to(HANDLE file, const void* data, DWORD size, DWORD* written) {
    const planned_write planned = plan_write(size);
    if (planned.error != 0) return fails_with(planned.error);
    return WriteFile(file, data, static_cast<DWORD>(planned.take), written, nullptr);
}

}  // namespace

void keep_calls() { kept_calls = windows_file_ops; }
void restore_calls() { windows_file_ops = kept_calls; }

// The step passed in is not used: every wrapper goes in, and fault_now picks the one that fails.
void install_step(save_step) {
    windows_file_ops.create = create;
    windows_file_ops.write = write_to;
    windows_file_ops.set_end = [](HANDLE file) {
        const int error = fault_now(save_step::cut);
        return error != 0 ? fails_with(error) : SetEndOfFile(file);
    };
    windows_file_ops.flush = [](HANDLE file) {
        const int error = fault_now(save_step::flush);
        return error != 0 ? fails_with(error) : FlushFileBuffers(file);
    };
    windows_file_ops.close = [](HANDLE file) {
        // Closed for real first, so a made-up failure leaks no handle; a real failure keeps its
        // own error.
        const BOOL closed = CloseHandle(file);
        const int error = closed ? fault_now(save_step::close) : 0;
        return error != 0 ? fails_with(error) : closed;
    };
    windows_file_ops.move = [](const wchar_t* from, const wchar_t* to, bool replace) {
        // The other writer's file has to be there before the move is tried.
        if (armed(save_step::another_writer_first)) another_writer_makes_the_file();
        const int error = fault_now(save_step::put_in_place);
        return error != 0 ? fails_with(error) : kept_calls.move(from, to, replace);
    };
    windows_file_ops.pause = [](DWORD) {};  // a hold outlasts every pause
}

// A folder that lets the file be written but takes no new file beside it.
std::set<std::string> force_in_place() {
    arm_step({save_step::make_new, EACCES});
    return {};
}

std::uint64_t identity_of(const char* path) {
    // Access 0 asks for attributes only, and full sharing lets others keep the file open.
    const HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    // High 1 and low 2 give 0x100000002; the cast keeps the shift from overflowing 32 bits. 0
    // means the file could not be opened or queried.
    return known ? (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow : 0;
}

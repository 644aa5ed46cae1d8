// The Windows file calls that writing a file makes, gathered in one table so
// that a test can make a chosen one fail.
#pragma once

#include <windows.h>

struct windows_file_calls {
    HANDLE (*create)(const wchar_t* path, DWORD access, DWORD share, DWORD disposition);
    BOOL (*write)(HANDLE file, const void* data, DWORD size, DWORD* written);
    BOOL (*set_end)(HANDLE file);
    BOOL (*flush)(HANDLE file);
    BOOL (*close)(HANDLE file);
    // Written through; replacing what stands at to only where replace says so.
    BOOL (*move)(const wchar_t* from, const wchar_t* to, bool replace);
    BOOL (*remove)(const wchar_t* path);
    void (*pause)(DWORD milliseconds);
};

extern windows_file_calls windows_file_ops;

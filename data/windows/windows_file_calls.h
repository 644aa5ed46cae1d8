// The Windows file calls that writing a file makes, and finding what is
// missing on the way to one, gathered in one table so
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
    // What is missing on the way to a file, looked up after a call failed for
    // want of it: the attributes of a path, a link's own; 0 where the path
    // opens with its links followed, else the error; and the reparse data of
    // a link at path (0, or the error).
    DWORD (*attributes)(const wchar_t* path);
    DWORD (*reach)(const wchar_t* path);
    DWORD (*reparse_data)(const wchar_t* path, void* data, DWORD size, DWORD* returned);
};

extern windows_file_calls windows_file_ops;

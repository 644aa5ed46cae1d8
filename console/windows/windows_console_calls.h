// The console calls that the Windows backend draws and reads with, gathered
// in one table so that a test can stand in for the console: for the cells a
// real console and wine's each make of a row, for the records it reads, and
// for the code page of the text printed where it is not a console itself.
#pragma once

#include <windows.h>

struct windows_console_calls {
    BOOL (*screen_info)(HANDLE screen, CONSOLE_SCREEN_BUFFER_INFO* info);
    BOOL (*set_window)(HANDLE screen, const SMALL_RECT* window);
    // A console may report this as a change of the buffer's size, even to the size it had.
    BOOL (*set_buffer_size)(HANDLE screen, COORD size);
    // Blanks the first cells of the buffer in the attribute attr.
    BOOL (*blank)(HANDLE screen, WORD attr, DWORD cells);
    BOOL (*set_cursor_position)(HANDLE screen, COORD at);
    BOOL (*set_text_attribute)(HANDLE screen, WORD attr);
    BOOL (*write_text)(HANDLE screen, const wchar_t* text, DWORD size, DWORD* written);
    BOOL (*set_cursor_info)(HANDLE screen, const CONSOLE_CURSOR_INFO* info);
    BOOL (*set_mode)(HANDLE handle, DWORD mode);
    BOOL (*read_input)(HANDLE input, INPUT_RECORD* records, DWORD size, DWORD* read);
    BOOL (*peek_input)(HANDLE input, INPUT_RECORD* records, DWORD size, DWORD* read);
    // True when input arrives within the time, false when the time is up.
    bool (*wait_input)(HANDLE input, DWORD milliseconds);
    // Waits the time out, reading nothing: what is typed meanwhile piles up.
    void (*pause)(DWORD milliseconds);
    // False for a handle that is no console.
    BOOL (*get_mode)(HANDLE handle, DWORD* mode);
    // The code page that the process's console reads text in; 0 without a console.
    UINT (*output_code_page)();
};

extern windows_console_calls windows_console_ops;

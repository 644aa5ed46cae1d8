#include "console/windows/windows_console_calls.h"

windows_console_calls windows_console_ops = {
    SetConsoleCursorPosition,
    SetConsoleTextAttribute,
    [](HANDLE screen, const wchar_t* text, DWORD size, DWORD* written) {
        return WriteConsoleW(screen, text, size, written, nullptr);
    },
    SetConsoleCursorInfo,
    SetConsoleMode,
    ReadConsoleInputW,
    PeekConsoleInputW,
    [](HANDLE input, DWORD milliseconds) { return WaitForSingleObject(input, milliseconds) == WAIT_OBJECT_0; },
};

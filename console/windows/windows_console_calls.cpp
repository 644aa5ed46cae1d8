/*
 * Fills the table with Win32 console functions, direct where the signature fits and through small
 * lambdas where an argument is fixed or a result reduced to one value.
 */
#include "console/windows/windows_console_calls.h"

// Entries match the struct's fields by position; ReadConsoleInputW and PeekConsoleInputW share a
// signature, so swapping them would still compile.
windows_console_calls windows_console_ops = {
    GetConsoleScreenBufferInfo,
    [](HANDLE screen, const SMALL_RECT* window) { return SetConsoleWindowInfo(screen, TRUE, window); },
    SetConsoleScreenBufferSize,
    [](HANDLE screen, WORD attr, DWORD cells) -> BOOL {
        DWORD done = 0;
        return FillConsoleOutputCharacterW(screen, L' ', cells, {0, 0}, &done) &&
               FillConsoleOutputAttribute(screen, attr, cells, {0, 0}, &done);
    },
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
    Sleep,
    GetConsoleMode,
    GetConsoleOutputCP,
};

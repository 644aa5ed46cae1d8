/*
 * Runs another program to its end, gathering its standard output through a pipe while its input
 * and error output go to NUL, and finds the running program's own path.
 */
#include "console/other_program.h"

#include <windows.h>

#include "console/windows/command_line_quote.h"
#include "text/windows/wide_text.h"

int run_program(const std::vector<std::string>& args, std::string& out) {
    out.clear();
    if (args.empty()) return -1;
    std::wstring line;
    for (const std::string& a : args) line += (line.empty() ? L"" : L" ") + command_line_quote(utf8_to_wide(a));
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherited, 0)) return -1;
    // The pipe made both ends inheritable, but the child needs only the write end.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                 OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = nothing;
    start.hStdOutput = write_end;
    start.hStdError = nothing;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer.
    const bool started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process) != 0;
    // This copy must go before the reading starts: while it is open, ReadFile would wait for more
    // even after the child ended.
    CloseHandle(write_end);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (started) {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
    }
    CloseHandle(read_end);
    if (!started) return -1;
    // Waiting comes after reading, since a child blocked on a full pipe would never end.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    const bool ended = GetExitCodeProcess(process.hProcess, &status) != 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended ? static_cast<int>(status) : -1;
}

std::string own_program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return "";
        // A path that was cut gives n equal to the size, so the buffer doubles, from 260 to 520,
        // and so on.
        if (n < path.size()) return wide_to_utf8(std::wstring_view(path.data(), n));
        path.resize(path.size() * 2);
    }
}

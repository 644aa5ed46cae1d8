/*
 * Runs a program with its three standard streams on pipes and returns its output, error text and
 * exit status. The input is written whole before the start, then output and error are drained in
 * turn until their write ends close, and last the process is waited for.
 */
#include "child_process.h"

#include <windows.h>

#include "console/windows/command_line_quote.h"
#include "text/windows/wide_text.h"

namespace {

// Takes over the handle and closes it. Reading ends when no write end is left open, so the caller
// must close its own copy first.
std::string drain(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    for (DWORD n = 0; ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0;) text.append(buffer, n);
    CloseHandle(pipe);
    return text;
}

}  // namespace

// The child has no console of its own. The pipes are large enough for all it
// reads and writes, as they are read one after the other.
child_result run_program(const std::string& program, const std::vector<std::string>& args, std::string_view input) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
    constexpr DWORD PIPE_SIZE = 1 << 20;
    if (!CreatePipe(&in_read, &in_write, &inherit, PIPE_SIZE)) return {-1, "", "no pipe"};
    CreatePipe(&out_read, &out_write, &inherit, PIPE_SIZE);
    CreatePipe(&err_read, &err_write, &inherit, PIPE_SIZE);
    // Both ends were created inheritable. If the child inherited in_write, its own copy would keep
    // standard input from ever reaching its end.
    for (const HANDLE own : {in_write, out_read, err_read}) SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);
    DWORD written = 0;
    WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    CloseHandle(in_write);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    // With no application name given, CreateProcessW takes the program from the first word of the
    // command line, so its path is quoted too.
    std::wstring command = command_line_quote(utf8_to_wide(program));
    for (const std::string& a : args) command += L" " + command_line_quote(utf8_to_wide(a));
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                                        nullptr, &startup, &process);
    // Done even after a failed start, as the drains below would otherwise wait forever.
    for (const HANDLE theirs : {in_read, out_write, err_write}) CloseHandle(theirs);
    child_result r;
    r.out = drain(out_read);
    r.err = drain(err_read);
    if (!started) {
        r.err = "cannot start " + program;
        return r;
    }
    // The pipes can close before the process has ended, and its exit status is final only then.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    r.status = static_cast<int>(status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return r;
}

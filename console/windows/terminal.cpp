#include <fcntl.h>
#include <io.h>
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "console/windows/windows_backend.h"
#include "console/windows/windows_console_calls.h"
#include "text/windows/wide_text.h"

// Nothing ends a Windows program for the size of what it writes.
void set_up_process() {}

// Split as Windows' shell splits a command line, which is how the C runtime
// splits it for main but for some rare runs of doubled quotes.
void use_utf8_arguments(int& argc, char**& argv) {
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return;
    for (int i = 0; i < count; ++i) texts.push_back(wide_to_utf8(wide[i]));
    LocalFree(wide);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
}

console_backend* start_terminal(std::string& error) { return windows_backend::start(error); }

void stop_terminal() { windows_backend::stop(); }

// The console's input records that come meanwhile are dropped, then the
// buffer emptied: what is left in it would be the shell's next line.
void drop_late_input() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) return;
    const ULONGLONG start = GetTickCount64();
    for (DWORD wait = LATE_INPUT_MS;; wait = LATE_QUIET_MS) {
        const ULONGLONG spent = GetTickCount64() - start;
        if (spent >= LATE_INPUT_LIMIT_MS ||
            WaitForSingleObject(input, static_cast<DWORD>(std::min<ULONGLONG>(wait, LATE_INPUT_LIMIT_MS - spent))) !=
                WAIT_OBJECT_0) {
            break;
        }
        FlushConsoleInputBuffer(input);
    }
    FlushConsoleInputBuffer(input);
}

namespace {

HANDLE handle_of(std::FILE* out) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out))); }

// Text to a console as Unicode, whatever its code page.
bool write_to_console(HANDLE console, std::string_view utf8) {
    const std::wstring wide = utf8_to_wide(utf8);
    DWORD written = 0;
    return windows_console_ops.write_text(console, wide.data(), static_cast<DWORD>(wide.size()), &written) &&
           written == wide.size();
}

bool write_bytes(std::FILE* out, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

// UTF-8 text in a code page; what it cannot hold becomes its default character.
std::string in_code_page(std::string_view utf8, UINT code_page) {
    const std::wstring wide = utf8_to_wide(utf8);
    const int size = static_cast<int>(wide.size());
    if (size == 0) return {};
    std::string text(WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(code_page, 0, wide.data(), size, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
    return text;
}

}  // namespace

// Text to a file or a pipe goes in the code page of the console the program
// runs in, which is what `more`, `type` and the shell read it in; without a
// console, or in one that reads UTF-8, it is UTF-8.
bool print_text(std::FILE* out, std::string_view text) {
    std::fflush(out);
    const HANDLE handle = handle_of(out);
    DWORD mode = 0;
    if (windows_console_ops.get_mode(handle, &mode)) return write_to_console(handle, text);
    const UINT code_page = windows_console_ops.output_code_page();
    if (code_page == 0 || code_page == CP_UTF8) return write_bytes(out, text);
    return write_bytes(out, in_code_page(text, code_page));
}

// Data is the same bytes wherever it goes; only a console is given it as text.
bool print_data(std::FILE* out, std::string_view bytes) {
    std::fflush(out);
    const HANDLE handle = handle_of(out);
    DWORD mode = 0;
    if (windows_console_ops.get_mode(handle, &mode)) return write_to_console(handle, bytes);
    return write_bytes(out, bytes);
}

void use_binary(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

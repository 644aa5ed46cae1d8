#include <fcntl.h>
#include <io.h>
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <string>
#include <vector>

#include "console/terminal.h"
#include "console/windows/wide_text.h"
#include "console/windows/windows_backend.h"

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

// A console takes the text as Unicode, whatever its code page; a file or a
// pipe gets the UTF-8 itself.
bool print_text(std::FILE* out, std::string_view text) {
    std::fflush(out);
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode)) return std::fwrite(text.data(), 1, text.size(), out) == text.size();
    const std::wstring wide = utf8_to_wide(text);
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
           written == wide.size();
}

void use_binary(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

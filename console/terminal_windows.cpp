#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "console/terminal.h"
#include "console/windows_backend.h"
#include "data/windows_path.h"

// Nothing ends a Windows program for the size of what it writes.
void set_up_process() {}

console_backend* start_terminal(std::string& error) { return windows_backend::start(error); }

void stop_terminal() { windows_backend::stop(); }

// A console takes the text as Unicode, whatever its code page; a file or a
// pipe gets the UTF-8 itself.
void print_text(std::FILE* out, std::string_view text) {
    std::fflush(out);
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode)) {
        std::fwrite(text.data(), 1, text.size(), out);
        return;
    }
    const std::wstring wide = utf8_to_wide(text);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

void use_binary(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

#include <io.h>
#include <windows.h>

#include <cstdio>

#include "console/cp932.h"
#include "console/terminal.h"
#include "console/windows_backend.h"

console_backend* start_terminal(std::string& error) { return windows_backend::start(error); }

void stop_terminal() { windows_backend::stop(); }

// A console takes the text as Unicode, whatever its code page; a file or a
// pipe gets UTF-8.
void print_text(std::string_view cp932_bytes) {
    std::fflush(stdout);
    const auto out = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    DWORD mode = 0;
    if (!GetConsoleMode(out, &mode)) {
        std::fputs(cp932_to_locale(cp932_bytes).c_str(), stdout);
        return;
    }
    const std::wstring text = cp932_to_unicode(cp932_bytes);
    DWORD written = 0;
    WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

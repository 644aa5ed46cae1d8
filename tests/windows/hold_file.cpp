// Another program's hold on a file, for the tests of saving over it:
//   hold_file FILE SHARE MILLISECONDS
// opens FILE for reading, letting others do what SHARE says (the sum of 1:
// read, 2: write, 4: delete), writes "held" on standard output once it holds
// it, and closes it after the time.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: hold_file FILE SHARE MILLISECONDS\n", stderr);
        return 2;
    }
    const DWORD share = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
    const HANDLE file =
        CreateFileA(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_file: cannot open %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
    CloseHandle(file);
    return 0;
}

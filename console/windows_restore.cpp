#include "console/windows_restore.h"

#include <csignal>
#include <cstdlib>

namespace {

console_state saved;
bool installed = false;
// Runs the restore once; a second caller, on another thread, waits until it is done.
INIT_ONCE restore_once = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK restore_now(PINIT_ONCE, PVOID, PVOID*) {
    SetConsoleActiveScreenBuffer(saved.screen);
    // Keys still waiting would reach whatever reads the console next.
    FlushConsoleInputBuffer(saved.input);
    SetConsoleMode(saved.input, saved.input_mode);
    SetConsoleCP(saved.input_code_page);
    SetConsoleOutputCP(saved.output_code_page);
    return TRUE;
}

// Ctrl-C, Ctrl-Break, closing the window: restore, then let Windows end the
// program as it would have.
BOOL WINAPI on_console_event(DWORD) {
    restore_console();
    return FALSE;
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    restore_console();
    return EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int sig) {
    restore_console();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void restore_at_exit() { restore_console(); }

}  // namespace

void install_console_restore(const console_state& state) {
    saved = state;
    installed = true;
    std::atexit(restore_at_exit);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    SetUnhandledExceptionFilter(on_crash);
    std::signal(SIGABRT, on_abort);
}

void restore_console() {
    if (installed) InitOnceExecuteOnce(&restore_once, restore_now, nullptr, nullptr);
}

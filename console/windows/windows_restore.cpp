#include "console/windows/windows_restore.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "console/terminal.h"

namespace {

// All that the console's event handler, the crash filter and the abort
// handler reach, and the exit's restore: set before any of them may run.
struct for_signal_handlers {
    console_state saved;
    bool installed = false;
    bool bracketed_paste = false;
    bool pointer_reports = false;
    // Runs the restore once; a second caller, on another thread, waits until it is done.
    INIT_ONCE restore_once = INIT_ONCE_STATIC_INIT;
    std::string_view (*volatile ending_hook)() = nullptr;
    void (*volatile ending_cleanup)() = nullptr;
    // The thread that ends the program, whether it is done (end_abruptly), and
    // whether an event came meanwhile.
    std::atomic<DWORD> ending_thread{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> waited{false};
};
for_signal_handlers handlers;

BOOL CALLBACK restore_now(PINIT_ONCE, PVOID, PVOID*) {
    // wine's console goes on showing the buffer left, and its cursor, where
    // Windows shows the one that was active before: leave a blank one with the
    // cursor shown at its top.
    CONSOLE_SCREEN_BUFFER_INFO before{}, own{};
    if (GetConsoleScreenBufferInfo(handlers.saved.screen, &before) &&
        GetConsoleScreenBufferInfo(handlers.saved.own_screen, &own)) {
        const DWORD cells = static_cast<DWORD>(own.dwSize.X) * static_cast<DWORD>(own.dwSize.Y);
        DWORD done = 0;
        FillConsoleOutputCharacterW(handlers.saved.own_screen, L' ', cells, {0, 0}, &done);
        FillConsoleOutputAttribute(handlers.saved.own_screen, before.wAttributes, cells, {0, 0}, &done);
        SetConsoleCursorPosition(handlers.saved.own_screen, {0, 0});
    }
    if (handlers.bracketed_paste) {
        DWORD written = 0;
        WriteConsoleW(handlers.saved.own_screen, L"\x1b[?2004l", 8, &written, nullptr);  // bracketed paste off
    }
    if (handlers.pointer_reports) {
        DWORD written = 0;
        WriteConsoleW(handlers.saved.own_screen, L"\x1b[?1006l\x1b[?1000l", 16, &written,
                      nullptr);  // pointer reports off
    }
    CONSOLE_CURSOR_INFO cursor{};
    if (GetConsoleCursorInfo(handlers.saved.own_screen, &cursor)) {
        cursor.bVisible = TRUE;
        SetConsoleCursorInfo(handlers.saved.own_screen, &cursor);
    }
    SetConsoleActiveScreenBuffer(handlers.saved.screen);
    // Keys still waiting would reach whatever reads the console next.
    FlushConsoleInputBuffer(handlers.saved.input);
    // Quick Edit, which the program may have turned off, comes back only with the flag that lets a mode set it.
    const DWORD extended =
        handlers.saved.input_mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE) ? ENABLE_EXTENDED_FLAGS : 0;
    SetConsoleMode(handlers.saved.input, handlers.saved.input_mode | extended);
    SetConsoleCP(handlers.saved.input_code_page);
    SetConsoleOutputCP(handlers.saved.output_code_page);
    return TRUE;
}

// On every way out that does not ask: the hook's emergency copy, the console
// given back, the cleanup (a save's new file removed), and the hook's line.
// Once: a second event (another Ctrl-C, the window closed meanwhile) comes on
// a thread of its own and waits until the first is done; a crash inside it,
// on the same thread, leaves at once.
void end_abruptly() {
    DWORD first = 0;
    if (!handlers.ending_thread.compare_exchange_strong(first, GetCurrentThreadId())) {
        if (first == GetCurrentThreadId()) return;
        handlers.waited = true;
        while (!handlers.ended) Sleep(10);
        return;
    }
    const auto hook = handlers.ending_hook;
    const std::string_view note = hook != nullptr ? hook() : std::string_view{};
    restore_console();
    const auto cleanup = handlers.ending_cleanup;
    if (cleanup != nullptr) cleanup();
    DWORD written = 0;
    if (!note.empty()) {
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), note.data(), static_cast<DWORD>(note.size()), &written, nullptr);
    }
    handlers.ended = true;
}

// Ctrl-C, Ctrl-Break, closing the window: restore, then end the program as
// Windows' own handler does (wine's ends it with status 0).
BOOL WINAPI on_console_event(DWORD event) {
    end_abruptly();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
    return FALSE;
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    end_abruptly();
    return EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int sig) {
    end_abruptly();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void restore_at_exit() { restore_console(); }

}  // namespace

void install_console_restore(const console_state& state) {
    handlers.saved = state;
    handlers.installed = true;
    std::atexit(restore_at_exit);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    SetUnhandledExceptionFilter(on_crash);
    std::signal(SIGABRT, on_abort);
}

void note_bracketed_paste(bool on) { handlers.bracketed_paste = on; }
void note_pointer_reports(bool on) { handlers.pointer_reports = on; }
void on_ending_signal(std::string_view (*hook)()) { handlers.ending_hook = hook; }
void on_ending_signal_cleanup(void (*cleanup)()) { handlers.ending_cleanup = cleanup; }

// The end of input's way out takes the place of an event's, as the first event
// would: one that comes meanwhile waits, then ends the program as it does. Where
// an event's way out is under way already, it ends the program with its own copy.
void hold_ending_signals() {
    DWORD first = 0;
    if (!handlers.ending_thread.compare_exchange_strong(first, GetCurrentThreadId())) Sleep(INFINITE);
}
void release_ending_signals() {
    handlers.ended = true;
    if (handlers.waited) Sleep(INFINITE);
}

void restore_console() {
    if (handlers.installed) InitOnceExecuteOnce(&handlers.restore_once, restore_now, nullptr, nullptr);
}

#include "console/linux/first_update.h"

#include <curses.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/linux/terminal_probe.h"
#include "console/linux/terminal_restore.h"

namespace {

// What curses writes while set_up runs and the screen is first updated, caught
// in a file: as big as the first frame makes it. terminal is a copy of
// standard output, put back after.
std::string caught_output(void (*set_up)(), std::FILE* file, int terminal) {
    // Every signal waits meanwhile, so that no handler writes to the file or
    // measures the terminal through it.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    dup2(fileno(file), STDOUT_FILENO);
    set_up();
    // Only through endwin does curses come to send a whole update in one write;
    // what it sends here, and what set_up only queued, the update after resends.
    const off_t updated = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    endwin();
    const off_t ended = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    wrefresh(stdscr);
    dup2(terminal, STDOUT_FILENO);
    sigprocmask(SIG_SETMASK, &before, nullptr);

    std::string output;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) output.append(buffer, n);
    if (updated >= 0 && ended >= updated && static_cast<std::size_t>(ended) <= output.size()) {
        output.erase(static_cast<std::size_t>(updated), static_cast<std::size_t>(ended - updated));
    }
    return output;
}

// In memory where the system allows: nothing on disk to make or to leave behind.
std::FILE* catching_file() {
    const int fd = memfd_create("zerariri-first-output", MFD_CLOEXEC);
    if (fd < 0) return std::tmpfile();
    std::FILE* file = fdopen(fd, "w+");
    if (file == nullptr) close(fd);
    return file;
}

}  // namespace

void first_update_without_enacs(void (*set_up)()) {
    std::FILE* file = catching_file();
    const int terminal = file != nullptr ? dup(STDOUT_FILENO) : -1;
    if (terminal < 0) {  // nowhere to catch it: the update goes out as it is
        if (file != nullptr) std::fclose(file);
        terminal_taken();
        set_up();
        wrefresh(stdscr);
        return;
    }
    std::string output = caught_output(set_up, file, terminal);
    close(terminal);
    std::fclose(file);
    const std::string enacs = capability_sent("enacs");
    const std::size_t at = enacs.empty() ? std::string::npos : output.find(enacs);
    if (at != std::string::npos) output.erase(at, enacs.size());
    terminal_taken();
    send_to_terminal(output);
}

bool first_update_holds_a_frame() {
    // Generous: a cell in colours of its own in a multibyte encoding takes some 20 bytes.
    constexpr rlim_t MOST_BYTES_A_CELL = 64;
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    return limit.rlim_cur / MOST_BYTES_A_CELL >= static_cast<rlim_t>(COLS) * static_cast<rlim_t>(LINES);
}

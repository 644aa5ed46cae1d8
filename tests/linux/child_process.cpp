/*
 * Runs a piece of code or a whole program in a forked copy of the test process and brings back its
 * exit status and both outputs. Three pipes stand in for the child's standard streams: the parent
 * writes the input, closes that pipe, reads both outputs to their end and only then waits for the
 * exit. Running a program is the same path, with a body that replaces the child by exec.
 */
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "linux/forked_child.h"

namespace {

// Reads both outputs as they come, so that a child that fills one is never stalled.
void drain(int out, int err, child_result& r) {
    pollfd fds[] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* text[] = {&r.out, &r.err};
    // Counts the outputs not yet at their end; a read of 0 or an error retires one, and the loop
    // ends at 0.
    for (int open = 2; open > 0;) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                text[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll passes over a negative descriptor and sets its revents to 0, so the other
                // output is read on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

child_result run_child(const std::function<int()>& body, std::string_view input) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {-1, "", "no pipe"};
    // Text still buffered here would be copied by fork and flushed by the child as well, into the
    // output under test.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must not keep in[1]: with a writer still open, its standard input would never
        // end.
        for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        const int status = body();
        std::fflush(nullptr);
        // _exit skips the exit handlers and static destructors copied from the test process, and
        // stdio's flush with them, hence the fflush before it.
        _exit(status);
    }
    // While the parent holds a write end of an output, drain never sees the end of it.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The input is small, so it fits the pipe whether or not the child reads it;
    // one that ends first must not end this process.
    const auto old = std::signal(SIGPIPE, SIG_IGN);
    (void)!write(in[1], input.data(), input.size());
    std::signal(SIGPIPE, old);
    close(in[1]);
    child_result r;
    drain(out[0], err[0], r);
    int status = 0;
    // A child killed by a signal has no exit status, so r.status keeps its initial value.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

void exec_program(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    // Reached only when execvp fails; 127 is also what a shell returns for a command not found.
    _exit(127);
}

child_result run_program(const std::string& program, const std::vector<std::string>& args, std::string_view input) {
    return run_child([&]() -> int { exec_program(program, args); }, input);
}

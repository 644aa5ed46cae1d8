/*
 * Runs another program and collects its standard output through a pipe, with its input and errors
 * on /dev/null, and finds the running executable's own path. A run gives the exit status, or -1
 * where there is none to give.
 */
#include "console/other_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

extern char** environ;

namespace {

// Reads fd to its end.
void read_all(int fd, std::string& out) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

int run_program(const std::vector<std::string>& args, std::string& out) {
    out.clear();
    int pipe_fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copy that dup2 makes on
    // its standard output stays open.
    if (args.empty() || pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this write end is open, read_all would never meet the end of the pipe.
    close(pipe_fds[1]);
    if (spawned == 0) read_all(pipe_fds[0], out);
    close(pipe_fds[0]);
    if (spawned != 0) return -1;
    int status = 0;
    // Waited for only after the reading: a child with more output than the pipe holds would
    // otherwise block for good.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // 127: the shell's word for a command it could not run.
    return WIFEXITED(status) && WEXITSTATUS(status) != 127 ? WEXITSTATUS(status) : -1;
}

std::string own_program_path() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    // readlink cuts a long path without an error, so a full buffer counts as a failure.
    return n > 0 && static_cast<std::size_t>(n) < sizeof path ? std::string(path, static_cast<std::size_t>(n)) : "";
}

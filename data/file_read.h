// Reading a whole file that the user names, without trusting what the name is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Reads at most limit bytes of the regular file that name stands for into
// contents, and gives the file's whole size in size. Links are followed as the
// kernel's rule for shared folders allows. False, with errno saying why
// (ENOENT, EINVAL for one that is no regular file, EACCES, ...), when it cannot
// be opened or is no regular file (a FIFO is refused without waiting for a
// writer); nothing is read then.
bool read_file(const char* name, std::string& contents, std::size_t limit, std::uint64_t& size);
bool read_file(const char* name, std::string& contents, std::size_t limit);
// The same for what a command only reads, which may also be a pipe: a FIFO,
// or a shell's process substitution (/dev/fd/63), read as it comes, up to
// limit bytes. A FIFO waits for its writer, as any reader of one does. Where
// the system names no pipes, read_file.
bool read_file_or_pipe(const char* name, std::string& contents, std::size_t limit);

// The file a name stands for, looked up once (the way to it walked, its links
// followed as above) for the read and the save that follow, so that both find
// the same file by the same way. Each looks again at what the name holds when
// it opens it, as strictly as for a name. Each system has its own.
struct found_file;
struct found_file_closer {
    void operator()(found_file* file) const;
};
using looked_up_file = std::unique_ptr<found_file, found_file_closer>;
looked_up_file look_up_file(const char* name);
bool read_file(found_file& file, std::string& contents, std::size_t limit, std::uint64_t& size);

// Reads at most limit bytes of standard input, as it stands (the caller has
// put it in binary mode). False, with errno set, where reading failed.
bool read_standard_input(std::string& contents, std::size_t limit);

// Only "no such file" makes it absent: one that exists but cannot be read is
// still asked about, or loaded and refused, before it is replaced.
bool file_exists(const char* name);
bool file_exists(const found_file& file);  // as the lookup saw it

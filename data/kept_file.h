// The files the editor keeps for the user (its emergency copies), found again
// without trusting what stands under their names: a name in a shared folder
// may hold anything another user put there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct kept_file {
    std::string bytes;
    std::int64_t modified = 0;       // when it was last written, in the units of file_stamp
    std::uint64_t identity[2] = {};  // which file it is, as the system numbers files
};

// Reads name in folder where it is the user's own regular file of exactly
// size bytes, reached without following a link at that name. Anything else (a
// link, a FIFO, a device, a folder, another user's file, one of another size)
// is looked at but never opened, and gives false, as does a name that holds nothing.
bool read_kept_file(const char* folder, const char* name, std::size_t size, kept_file& file);
// Removes name in folder where it is still the file that was read into file;
// anything else under that name stays. False where nothing was removed.
bool remove_kept_file(const char* folder, const char* name, const kept_file& file);

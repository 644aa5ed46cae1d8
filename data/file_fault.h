// Why a read, a save or the emergency copy failed, and the one translation of
// the system's errors into it, made by each system's own code.
#pragma once

#include <cstddef>
#include <string>

// Why a read, a save or the emergency copy failed, in one vocabulary for every
// system: each system's own errors come down to these once, in its own code
// (fault_of, below), and each has one wording for the screen and
// one for standard error (data/file_outcome.h), wherever the user meets it.
enum class file_fault {
    none,
    no_such_file,         // the file, a folder on the way to it, or a link's target is missing
    no_permission,        // the user may not read or write the file or its folder
    read_only,            // the file or its file system is read-only
    disk_full,            // no room left on the device
    over_quota,           // the user's disk quota is used up
    too_large,            // the file-size limit of the process is below the file's size
    not_a_file,           // the name stands for a folder, a device or the like
    name_too_long,        // a name longer than the system takes
    too_many_links,       // links that lead on to links past the system's limit
    too_many_open_files,  // for the program or for the whole system
    names_taken,          // every name that could be tried exists already
    busy,                 // another save in the folder did not finish in time
    held,                 // another program holds the file open against it, past the wait for it
    io_error,             // the device failed
    other,                // another error of the system: error says which; the last
};

// The fault of the system's error number error (errno); other for one that
// has no fault of its own. Async-signal-safe.
file_fault fault_of(int error);
// The same for the error numbers that every system's C library has, the one
// table of them that each system's fault_of takes; the over-quota error, which
// each numbers in its own way, it tells apart itself. Async-signal-safe.
file_fault common_fault_of(int error);

// What is missing where a name cannot be reached because a part of the way to
// it is: the first folder of the name that is not there, or the target of a
// link on the way, as the link holds it. Neither where the file alone is missing.
struct missing_part {
    enum class kind { none, folder, link_target };
    kind what = kind::none;
    std::string name;  // the folder as the name gives it ("a/b"), or the link's target
};
// Looks name up again, only after a call on it failed with "no such file" (so
// that finding out costs the common path nothing), following only what a read
// of it would follow. Where the look-up now finds every part there (another
// program made it meanwhile), or the file alone missing, none. Each system's own.
missing_part missing_part_of(const char* name);
// The same for the emergency copy, in a signal handler: how long the first
// part of folder that is missing is (the name of it is folder's first that
// many bytes), 0 where every part is there now or what is missing is a link's
// target, which a signal handler cannot show safely. Async-signal-safe where
// the system's signals are: scratch holds at least folder's length and one.
std::size_t missing_folder_length(const char* folder, char* scratch);

// Writing a whole file so that its old contents are never lost: the new
// contents go to a new file beside it, which then takes its name.
#pragma once

#include <cstddef>
#include <string_view>

enum class write_result {
    cannot_open,   // the file cannot be opened for writing, or may not be; nothing was touched
    cannot_write,  // a step of the writing failed
    not_synced,    // the file holds the new data, but its folder could not be synced: a crash may undo it
    written,       // every step succeeded and the data is on disk
};

// Replaces the contents of the file that name stands for with bytes, or
// creates it. A symbolic link stays a link and its target gets the data, but
// only as the kernel's rule for links in shared folders allows; anything but a
// regular file, and an existing file that cannot be opened for writing, is
// left alone. Each step is checked; until the new file has taken the old one's
// name, a failure leaves the old file exactly as it was and no new file behind.
// The new file gets the old one's owner, group, permission bits and extended
// attributes (its ACL among them).
//
// Only where a new file cannot stand in for the old one, because the folder
// refuses it, because the file has other names that must go on seeing it, or
// because its owner, group or an attribute cannot be given to a new file, is
// it rewritten in place: written over without truncation, cut to size, synced.
// Only then can a failure leave it partial.
//
// Temporary files are named ".zerariri-" and six letters or digits. Each
// writer holds a lock on its own for as long as it exists, and a save removes
// those of the user's in its folder that no living writer holds.
write_result write_file(const char* name, std::string_view bytes);
// The same for a file looked up before (data/file_read.h), as the import reads
// and then saves it. The old file that a new one replaces is kept as NAME~,
// or not where the caller has no use for it: one whose every byte it can
// give back, a temporary file of another program's, whose NAME~ would stay
// behind as litter.
struct found_file;
enum class old_file { keep, drop };
write_result write_file(found_file& file, std::string_view bytes, old_file old = old_file::keep);

// Removes the new file of a save that has not yet taken its place. For a
// handler of a signal that ends the program: it makes only async-signal-safe
// calls.
void remove_unfinished_file();

// A name for a temporary file beside the file it stands in for: ".zerariri-"
// and six letters or digits, with its terminator, into name.
constexpr std::size_t TEMP_NAME_SIZE = 17;
void make_temp_name(char* name);

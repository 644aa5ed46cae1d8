// Writing a whole file so that its old contents are never lost: the new
// contents go to a new file beside it, which then takes its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/file_outcome.h"
#include "data/new_file.h"

// What was last seen of a file: read or written by this program. Enough to
// tell later whether another program wrote it meanwhile.
struct file_stamp {
    bool known = false;         // nothing seen: nothing to compare
    std::uint64_t size = 0;     // the whole file's
    std::int64_t modified = 0;  // the time it was last written, in the system's units
    bool head_read = false;     // head holds the file's first bytes
    std::string head;           // at most IMAGE_SIZE of them
};
// Whether the file now differs from what was seen before: in size, or in its
// first bytes where both were read, else in its modification time.
bool stamp_differs(const file_stamp& before, const file_stamp& now);

// Replaces the contents of the file that name stands for with bytes, or
// creates it. A symbolic link stays a link and its target gets the data, but
// only as the kernel's rule for links in shared folders allows; anything but a
// regular file, and an existing file that cannot be opened for writing, is
// left alone. Each step is checked; until the new file has taken the old one's
// name, a failure leaves the old file exactly as it was and no new file behind.
// The new file gets the old one's owner, group, permission bits and extended
// attributes (its ACL among them); a transient error copying them is tried
// again, and where it persists the save fails.
//
// Only where a new file cannot stand in for the old one, because the folder
// refuses it, because the file has other names that must go on seeing it, or
// because its owner, group or an attribute cannot be given to a new file, is
// it rewritten in place: written over without truncation, cut to size, synced.
// Only then can a failure leave it partial.
//
// With expected, a file that exists and differs from it (stamp_differs) is
// left alone: the result is changed. One that is gone is made again.
//
// Saves in one folder take turns: each holds a lock on the folder from before
// it looks at the file until its new file has taken the name, so that no save
// sees another's work half done. Where the file system keeps no such locks,
// the save goes ahead without; where another save keeps it for seconds (a
// stopped process, a hung disk), this one fails as busy, touching nothing.
//
// Temporary files are named by make_temp_name. Each writer holds a lock on its
// own for as long as it exists, and a save removes those of the user's for the
// same file that no living writer holds.
//
// The old file that a new one replaces is kept as NAME~, or not where the
// caller has no use for it: one whose every byte it can give back, a temporary
// file of another program's, whose NAME~ would stay behind as litter, or one
// whose NAME~ already holds what the caller wants kept.
enum class old_file { keep, drop };
inline constexpr char BACKUP_SUFFIX[] = "~";  // what the kept old file's name adds
file_outcome write_file(const char* name, std::string_view bytes, const file_stamp* expected = nullptr,
                        old_file old = old_file::keep);
// The same for a file looked up before (data/file_read.h), as the import reads
// and then saves it. temp_base, where given, names the temporary file instead
// of the file's own name, and so which abandoned ones the save removes: git
// hands a merge driver a file of a new name each time (.merge_file_XXXXXX),
// and what a merge killed outright left is found by the next one only under
// the name of the file merged.
struct found_file;
file_outcome write_file(found_file& file, std::string_view bytes, const file_stamp* expected = nullptr,
                        old_file old = old_file::keep, std::string_view temp_base = {});

// What the file looked up holds now: false where nothing has its name, or it
// is no regular file. A file the user may not read has no head.
bool stamp_file(found_file& file, file_stamp& stamp);
bool stamp_file(const char* name, file_stamp& stamp);
// The same for a file that read_file has just read through file, whose first
// bytes head holds: from what that read saw, without reading it again.
bool stamp_read_file(const found_file& file, const std::string& head, file_stamp& stamp);

// Removes the new file of a save that has not yet taken its place. For a
// handler of a signal that ends the program: it makes only async-signal-safe
// calls.
void remove_unfinished_file();
// Whether the last write_file has put new data under the file's name (it may
// not have finished): safe in a signal handler.
bool file_was_replaced();

// Names for the temporary files beside a file named base, that no user would
// pick: "." and base (as much of it as the name's limit leaves room for), the
// marker and eight letters or digits from random. Every system names them so.
constexpr std::size_t TEMP_NAME_SIZE = LONGEST_NAME + 1;  // and its terminator
constexpr std::string_view TEMP_MARKER = ".zerariri-tmp.";
constexpr std::size_t TEMP_LETTERS = 8;
constexpr std::string_view TEMP_SYMBOLS = "abcdefghijklmnopqrstuvwxyz0123456789";  // case-blind folders tell them apart
void make_temp_name(char (&name)[TEMP_NAME_SIZE], std::string_view base, std::uint64_t random);
// Whether name is one that make_temp_name gives for base.
bool is_temp_name(std::string_view name, std::string_view base);

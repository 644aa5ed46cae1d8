// The file as it was before a save replaced it, kept beside it as NAME~: one
// generation, so that a file overwritten by mistake is one rename away.
#pragma once

#include <sys/stat.h>

#include "data/file_write.h"

// A backup on its way: another name of the old file, which takes NAME~ only
// once the save has taken the old file's place.
struct pending_backup {
    char temp[TEMP_NAME_SIZE] = "";  // its temporary name in the folder; empty while it has none
};

// Gives the file that name stands for in the folder dir a temporary name, if
// it is still the file described by old: another name of the same file, so
// the backup keeps its owner, group, permissions and contents. Until
// finish_backup, remove_unfinished_backup() removes that name again.
void start_backup(int dir, const char* name, const struct stat& old, pending_backup& backup);
// Once the save's rename has been tried: where it took the old file's place
// (saved), the temporary name becomes NAME~, replacing a link or file that
// stood there, never following it; otherwise it goes, and an older NAME~ stays.
// A failure (a folder that takes no new name, NAME~ another user's in a shared
// folder) is not reported: the save stands without a backup. Keeps errno.
void finish_backup(int dir, const char* name, pending_backup& backup, bool saved);

// Removes the temporary name of a backup on its way; for the handler of a
// signal that ends the program, as remove_unfinished_file() is.
void remove_unfinished_backup();

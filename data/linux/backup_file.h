// The file as it was before a save replaced it, kept beside it as NAME~: one
// generation, so that a file overwritten by mistake is one rename away.
#pragma once

#include <sys/stat.h>

// Makes NAME~ another name of the file that name stands for in the folder dir,
// if it is still the file described by old, replacing a link or file that
// stood at NAME~, never following it. Done before the save's rename, so that
// the old contents have a name at every moment, whatever ends the program.
// The link is first made under a temporary name, which
// remove_unfinished_backup() removes where a signal comes meanwhile. False,
// and nothing changed, where it could not be made (a folder that takes no new
// name, NAME~ another user's in a shared folder): the save goes on without.
// Keeps errno.
bool keep_backup(int dir, const char* name, const struct stat& old);
// Takes NAME~ away again where it is still the file old, for a save whose
// rename failed: the file is rewritten in place next, or stays as it was.
void drop_backup(int dir, const char* name, const struct stat& old);

// Removes the temporary name of a backup on its way; for the handler of a
// signal that ends the program, as remove_unfinished_file() is.
void remove_unfinished_backup();

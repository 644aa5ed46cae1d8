// A file's extended attributes, its ACL among them, given to the new file
// that takes its place.
#pragma once

// Copies every extended attribute of the file from onto the file to, and
// from's POSIX ACL and permission bits. False where any cannot be set on to
// (a security label the user may not set, a file system that keeps none):
// then to cannot stand in for from.
bool copy_attributes(int from, int to);

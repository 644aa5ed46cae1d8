// A file's extended attributes, its ACL among them, given to the new file
// that takes its place.
#pragma once

// Copies every extended attribute of the file from onto the file to, and
// from's POSIX ACL and permission bits. 0 where all were set; -1 with errno
// where one could not be (a security label the user may not set, a file
// system that keeps none, or a transient fault of the device).
int copy_attributes(int from, int to);

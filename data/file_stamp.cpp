/*
 * Compares two stamps of a file; equal heads outweigh a changed modification time.
 */
#include "data/file_write.h"

bool stamp_differs(const file_stamp& before, const file_stamp& now) {
    if (before.size != now.size) return true;
    if (before.head_read && now.head_read) return before.head != now.head;
    return before.modified != now.modified;
}

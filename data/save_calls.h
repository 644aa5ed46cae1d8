// The one way a save goes (save_through, data/save_engine.cpp), over a table
// of each system's own calls: Linux, Windows and the page each implement
// save_calls in their file_write.cpp, and the engine makes every decision
// between the calls (what a failure means, what goes again, what is left).
#pragma once

#include <cstddef>
#include <string_view>

#include "data/file_write.h"

// The file a step writes: the save's new one, or the old one, written in place.
enum class save_file { fresh, old };
// The lock that makes saves in a folder take turns: the folder's, or the file's where the folder takes none.
enum class save_lock { folder, file };

// Each call gives 0 or the errno value of what failed: a system's own errors
// come down to those in its table (errno_of on Windows). Calls a system has
// nothing to do for give 0.
class save_calls {
public:
    // Tries the lock without waiting: EWOULDBLOCK (or EINTR) while another
    // save holds it, another error where there are no such locks here.
    virtual int try_lock(save_lock lock) = 0;
    virtual void pause(unsigned milliseconds) = 0;  // while another save holds the lock
    // The old file opened for writing, which asks the system what a plain
    // overwrite would; 0 too where nothing has the name yet (old_exists).
    virtual int open_old() = 0;
    virtual bool old_exists() = 0;
    // Why no new file can be made beside the file (a folder that cannot be
    // read, so cannot be synced either), or 0.
    virtual int folder_refusal() = 0;
    // The temporary files of writers killed outright; only with the folder's lock.
    virtual void remove_abandoned(std::string_view base) = 0;
    // Whether names other than the file's own see it: those must go on seeing it.
    virtual bool old_has_other_names() = 0;
    // The old file closed, where an open one cannot be replaced; opened again
    // for a save that must write it in place after all.
    virtual void let_go_of_old() = 0;
    virtual int hold_old_again() = 0;

    // The new file, made without a name (EOPNOTSUPP where the system makes
    // none) or under a temporary name (EEXIST where that is taken); for_old:
    // to stand in for an old file, whose permissions it gets later.
    virtual int make_unnamed(bool for_old) = 0;
    virtual int make_named(const char* name, bool for_old) = 0;
    virtual int name_unnamed(const char* name) = 0;  // EEXIST where that is taken
    // The old file's owner and group (EPERM: not for a new file), its
    // permissions, and its other attributes.
    virtual int give_owner() = 0;
    virtual int give_mode() = 0;
    virtual int copy_attributes() = 0;
    virtual int write(save_file file, const char* data, std::size_t size, std::size_t& written) = 0;
    virtual int may_grow_to(std::size_t size) = 0;  // the process's file-size limit
    virtual int cut_old(std::size_t size) = 0;
    virtual int flush(save_file file) = 0;
    virtual int close(save_file file) = 0;
    // What the file holds now: false where nothing has its name, or it is no regular file.
    virtual bool stamp(file_stamp& now) = 0;
    // The old file kept as NAME~ (or on its way there), and what becomes of
    // that once the new file took its place or failed to.
    virtual bool keep_backup() = 0;
    virtual void settle_backup(bool placed) = 0;
    // Hands the bytes to the player where the system needs that before they
    // count as saved (the page); a refusal touches nothing.
    virtual int deliver(std::string_view bytes) = 0;
    // The new file under the file's name; compared: the caller compares, so a
    // file made meanwhile by another writer is not replaced (EEXIST).
    virtual int put_in_place(bool compared) = 0;
    virtual int sync_folder() = 0;
    virtual void discard_new() = 0;  // the new file, closed and removed
    // That the file's name holds new data from now on (it may not be finished).
    virtual void note_replaced() = 0;

protected:
    ~save_calls() = default;
};

// Saves bytes through calls: a new file put in the old one's place, or where
// a new one cannot stand in for it, the old one rewritten in place, as
// write_file (data/file_write.h) describes. temp_base names the temporary files.
file_outcome save_through(save_calls& calls, std::string_view bytes, const file_stamp* expected, old_file old,
                          std::string_view temp_base);

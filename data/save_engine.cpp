#include <cerrno>

#include "data/save_calls.h"
#include "data/temp_name_taking.h"
#include "data/write_whole.h"

namespace {

// A transient fault copying an attribute (an interrupted call, a device or
// quota that fails for a moment) is tried this many times before the save fails.
constexpr int ATTRIBUTE_TRIES = 5;
// A save takes milliseconds: one that holds the lock for seconds is stopped
// or hung, and is not waited for.
constexpr unsigned LOCK_WAIT_MS = 5000, LOCK_PAUSE_MS = 10;

// How an attempt to put a new file in the old one's place ended. Refused means
// the folder or the file's owner would not have it, found out before anything
// was changed, so the file can still be rewritten in place. Unsynced: in
// place, but the folder's sync failed. Changed: another program wrote the
// file since the caller saw it. Undelivered: the page refused the bytes.
enum class attempt { done, failed, refused, unsynced, changed, undelivered };
struct attempted {
    attempt how;
    int error = 0;
};

bool refuses(int error) { return error == EPERM || error == EACCES || error == EBUSY; }

bool transient(int error) {
    if (error == EINTR || error == EAGAIN || error == ENOMEM) return true;
    const file_fault fault = fault_of(error);
    return fault == file_fault::io_error || fault == file_fault::disk_full || fault == file_fault::over_quota;
}

// A step that failed because the file is not to be written now, though the
// user may write it: out of descriptors, or held by another program.
bool cannot_write_now(int error) { return error == EMFILE || error == ENFILE || error == EBUSY; }

enum class turn { held, none, busy };

turn take_turn(save_calls& calls, save_lock lock) {
    for (unsigned waited = 0;; waited += LOCK_PAUSE_MS) {
        const int error = calls.try_lock(lock);
        if (error == 0) return turn::held;
        if (error != EWOULDBLOCK && error != EAGAIN && error != EINTR) return turn::none;  // no such locks here
        if (waited >= LOCK_WAIT_MS) return turn::busy;
        calls.pause(LOCK_PAUSE_MS);
    }
}

int write_all(save_calls& calls, save_file file, std::string_view bytes) {
    return write_whole(bytes.data(), bytes.size(), [&](const char* data, std::size_t size, std::size_t& written) {
        return calls.write(file, data, size, written);
    });
}

bool changed_since(save_calls& calls, const file_stamp* expected) {
    file_stamp now;
    return expected != nullptr && expected->known && calls.stamp(now) && stamp_differs(*expected, now);
}

// The old file's attributes onto the new one. Refused where one cannot be
// given to a new file at all; failed where a transient fault outlasts its tries.
attempted copy_attributes(save_calls& calls) {
    for (int tries = 1;; ++tries) {
        const int error = calls.copy_attributes();
        if (error == 0) return {attempt::done};
        if (!transient(error)) return {attempt::refused, error};
        if (tries == ATTRIBUTE_TRIES) return {attempt::failed, error};
    }
}

// The new file in the folder, without a name where the system makes such
// files (nothing is left behind even when the program is killed), else under
// a temporary one.
int make_new(save_calls& calls, std::string_view base, bool for_old, bool& named) {
    named = false;
    const int error = calls.make_unnamed(for_old);
    if (error != EOPNOTSUPP) return error;
    char name[TEMP_NAME_SIZE];
    named = true;
    return take_temp_name(name, base, [&](const char* taken) { return calls.make_named(taken, for_old); });
}

attempted discarded(save_calls& calls, attempt how, int error) {
    calls.discard_new();
    return {how, error};
}

// A new file in the folder, written, synced and then put under the name; then
// the folder is synced, since the rename lasts only once it is on disk. A new
// file that stands in for an old one gets its owner, group, bits and
// attributes, or is not used. The old file is kept as NAME~, where the caller
// asks for it.
attempted put_new_file(save_calls& calls, std::string_view bytes, const file_stamp* expected, old_file kept,
                       std::string_view base, bool& delivered) {
    const bool old = calls.old_exists();
    bool named = false;
    if (const int error = make_new(calls, base, old, named)) {
        return discarded(calls, refuses(error) ? attempt::refused : attempt::failed, error);
    }
    // Owner and group first, as changing them clears the set-ID bits; the bits
    // after the data, as a write by an unprivileged user clears them too.
    if (const int error = old ? calls.give_owner() : 0) {
        return discarded(calls, error == EPERM ? attempt::refused : attempt::failed, error);
    }
    int error = write_all(calls, save_file::fresh, bytes);
    if (error == 0 && old) error = calls.give_mode();
    if (error != 0) return discarded(calls, attempt::failed, error);
    if (old) {
        const attempted copied = copy_attributes(calls);
        if (copied.how != attempt::done) return discarded(calls, copied.how, copied.error);
    }
    error = calls.flush(save_file::fresh);
    if (error == 0 && !named) {
        char name[TEMP_NAME_SIZE];
        error = take_temp_name(name, base, [&](const char* taken) { return calls.name_unnamed(taken); });
    }
    if (error == 0) error = calls.close(save_file::fresh);
    if (error != 0) return discarded(calls, attempt::failed, error);
    if (changed_since(calls, expected)) return discarded(calls, attempt::changed, 0);
    const bool backup = old && kept == old_file::keep && calls.keep_backup();
    error = calls.deliver(bytes);
    delivered = error == 0;
    if (error != 0) {
        if (backup) calls.settle_backup(false);
        return discarded(calls, attempt::undelivered, error);
    }
    error = calls.put_in_place(expected != nullptr);
    if (backup) calls.settle_backup(error == 0);
    if (error == EEXIST) return discarded(calls, attempt::changed, 0);
    if (error != 0) return discarded(calls, refuses(error) ? attempt::refused : attempt::failed, error);
    error = calls.sync_folder();
    return {error == 0 ? attempt::done : attempt::unsynced, error};
}

// The fallback that needs no new file: the image has a fixed size, so writing
// over the old contents leaves no moment in which the file is empty. A write
// past the file-size limit would stop part-way and leave them torn. The
// bytes are handed on first, where a new file has not done so already.
file_outcome rewrite_in_place(save_calls& calls, std::string_view bytes, bool delivered) {
    if (const int refused = delivered ? 0 : calls.deliver(bytes)) {
        calls.close(save_file::old);
        return failed_with(file_result::cannot_open, refused);
    }
    int error = calls.may_grow_to(bytes.size());
    if (error == 0) {
        calls.note_replaced();
        error = write_all(calls, save_file::old, bytes);
    }
    if (error == 0) error = calls.cut_old(bytes.size());
    if (error == 0) error = calls.flush(save_file::old);
    const int closing = calls.close(save_file::old);
    if (error == 0) error = closing;
    return error == 0 ? file_outcome{file_result::done} : failed_with(file_result::cannot_write, error);
}

file_outcome in_place_unless_changed(save_calls& calls, std::string_view bytes, const file_stamp* expected,
                                     bool delivered = false) {
    if (changed_since(calls, expected)) {
        calls.close(save_file::old);
        return {file_result::changed};
    }
    return rewrite_in_place(calls, bytes, delivered);
}

file_outcome save_in_turn(save_calls& calls, bool locked, std::string_view bytes, const file_stamp* expected,
                          old_file kept, std::string_view base) {
    if (const int error = calls.open_old()) {
        return failed_with(cannot_write_now(error) ? file_result::cannot_write : file_result::cannot_open, error);
    }
    const bool old = calls.old_exists();
    // Where the folder cannot be locked, saves take turns on the file itself:
    // one that waited while another replaced it finds it changed below. Only
    // a file not yet made has nothing to lock.
    if (!locked && old && take_turn(calls, save_lock::file) == turn::busy) {
        calls.close(save_file::old);
        return {file_result::cannot_write, file_fault::busy};
    }
    if (const int error = calls.folder_refusal()) {
        // A folder that cannot be read cannot be synced: the file is only written in place.
        if (!refuses(error)) return failed_with(file_result::cannot_write, error);
        if (!old) return failed_with(file_result::cannot_open, error);
        return in_place_unless_changed(calls, bytes, expected);
    }
    // What writers killed outright left goes first: a backup on its way is
    // another name of the file, which would count as one of its own below.
    if (locked) calls.remove_abandoned(base);
    if (old && calls.old_has_other_names()) return in_place_unless_changed(calls, bytes, expected);
    calls.let_go_of_old();
    bool delivered = false;
    const attempted a = put_new_file(calls, bytes, expected, kept, base, delivered);
    switch (a.how) {
        case attempt::done: return {file_result::done};
        case attempt::undelivered: return failed_with(file_result::cannot_open, a.error);
        case attempt::failed: return failed_with(file_result::cannot_write, a.error);
        case attempt::unsynced: return failed_with(file_result::not_synced, a.error);
        case attempt::changed: return {file_result::changed};
        case attempt::refused: break;
    }
    if (!old) return failed_with(file_result::cannot_open, a.error);
    if (const int error = calls.hold_old_again()) return failed_with(file_result::cannot_write, error);
    return in_place_unless_changed(calls, bytes, expected, delivered);
}

}  // namespace

file_outcome save_through(save_calls& calls, std::string_view bytes, const file_stamp* expected, old_file old,
                          std::string_view temp_base) {
    const turn folder = take_turn(calls, save_lock::folder);
    if (folder == turn::busy) return {file_result::cannot_write, file_fault::busy};
    return save_in_turn(calls, folder == turn::held, bytes, expected, old, temp_base);
}

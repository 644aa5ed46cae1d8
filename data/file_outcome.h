// What became of reading or writing a file: the one vocabulary of every read,
// load and save and of the text commands, worded in one place, once for the
// screen and once for standard error, so that one fault is said one way
// wherever the user meets it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "data/file_fault.h"

enum class file_result {
    done,          // read whole, or written with every step on disk
    cannot_read,   // it could not be opened or read: error says why
    too_short,     // fewer bytes than the tables: size says how many
    too_long,      // more bytes than the reader takes: size is its limit
    cannot_open,   // it cannot be opened for writing, or may not be; nothing was touched
    cannot_write,  // a step of the writing failed
    not_synced,    // it holds the new data, but its folder could not be synced: a crash may undo it
    changed,       // it is no longer what the caller last saw of it; nothing was touched
};

struct file_outcome {
    file_result result = file_result::done;
    file_fault fault = file_fault::none;  // why it failed, where the system said why
    std::string path;                     // the file, named as given; "-" for standard input
    int error = 0;                        // the system's error number, of other
    std::uint64_t size = 0;               // of too_short and too_long
    missing_part missing;                 // of no_such_file, where a part of the way to the file is missing

    file_outcome() = default;
    file_outcome(file_result r, file_fault f = file_fault::none) : result(r), fault(f) {}
    file_outcome(file_result r, std::string file) : result(r), path(std::move(file)) {}
    bool ok() const { return result == file_result::done; }
};

// The outcome of a read by a call that gives true, or false with errno set.
file_outcome read_outcome(const char* path, bool read);
// The outcome of a read that failed with errno error, that was too short, or
// too long for limit.
file_outcome cannot_read(const char* path, int error);
// The outcome result of a write that failed with the system's error number error.
file_outcome failed_with(file_result result, int error);
// Names the file of outcome as given, path; where the call failed for want of
// something (ENOENT), says what: a missing part of the way (missing_part_of),
// looked up now, only on that failure.
void name_file(file_outcome& outcome, std::string_view path);
// The words of fault on standard error ("no such file", "disk full"); for
// other, "error" and its number. Async-signal-safe: the emergency copy's line
// is put together in a signal handler.
const char* fault_words(file_fault fault);
// The words of standard error that go after a fault's (no_such_file's) around
// what is missing: "; the folder \"" and "\" is missing". Async-signal-safe.
struct missing_phrase {
    const char* before;
    const char* after;
};
missing_phrase missing_words(missing_part::kind missing);
file_outcome too_short(const char* path, std::uint64_t size);
file_outcome too_long(const char* path, std::uint64_t limit);

// The words of the screen, in code page 932 and the language in use: "%sを
// 読めません" with the file's name in its place, "ファイルを読めません。",
// "セーブできません。", "ファイルを作れません。", "セーブしましたが同期できません。",
// "セーブしました。" (a save that was done; a read that was done has no words).
struct screen_said {
    bool named;  // the file's name stands for the %s: as the screen, or the terminal before it, shows it
    std::string text;
};
screen_said screen_words(const file_outcome& outcome);
// Those words as the table screen shows them, the name as code page 932 can.
std::string screen_text(const file_outcome& outcome);
// The few words of the status line for a save that was not done, in code
// page 932 and the language in use: "保存失敗:書込権限なし", "同期失敗:入出力エラー", "保存せず:他で変更済";
std::string status_words(const file_outcome& outcome);
// What a failed save found missing on the way to the file, in the few words
// of the screen with the fault's own ("ファイルなし(フォルダnosuchdirなし)",
// "ファイルなし(リンク先gone.iniなし)"); empty where nothing is.
std::string missing_screen_words(const file_outcome& outcome);
// Why, in a phrase of ASCII (or the system's words for an error it has no
// fault for): "no such file", "100 bytes, fewer than 1856", "cannot be opened
// for writing (no permission); it was left as it was"; what is missing after
// the fault's words, a name from outside as visible_text shows it: "no such
// file; the folder "a/b" is missing". Empty for a read that was done.
std::string reason_words(const file_outcome& outcome);
// One line for standard error, its newline too, in the locale's encoding: the
// file, named as given, and why; every control character shown as
// visible_text shows it. A failed save's line begins with the program's name.
std::string error_line(const file_outcome& outcome);

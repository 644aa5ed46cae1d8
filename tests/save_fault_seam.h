// How a test makes one step of a save fail, through each system's own table
// of calls (tests/<system>/save_fault_seam.cpp), so that one table of cases
// (save_faults_test.cpp) runs on Linux, Windows and the page alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

enum class save_step {
    look_up,               // every open of a name, the lookup's too
    open_name,             // every open of the file by its own name
    open_old,              // the old file's open for writing
    make_new,              // making the new file, with a name or without
    make_unnamed,          // making a file without a name
    name_new,              // giving a file made without a name its temporary name
    write,                 // every write
    write_short,           // writes of at most 100 bytes; one of fewer fails with the error, if any
    write_nothing,         // writes that write nothing at all, and say so
    attributes,            // copying the old file's attributes to the new one
    flush,                 // syncing the file written to disk (not the folder)
    close,                 // closing it
    cut,                   // cutting the file written in place to size
    put_in_place,          // the rename, or the move, of the new file to the file's name
    sync_folder,           // syncing the folder after it
    lock_folder,           // the lock on the folder that makes saves take turns
    lock_file,             // the lock on the file, where the folder takes none
    deliver,               // the page's handing of the bytes to the player
    another_writer_first,  // not a fault: another writer makes rida.ini just before the rename
    count
};

// A step's failure: its errno value, or 0 where only its working is changed
// (write_short), for times calls, or -1 for every one.
struct step_fault {
    save_step step = save_step::count;
    int error = 0;
    int times = -1;
};

enum save_system : unsigned { LINUX = 1, WINDOWS = 2, WEB = 4, EVERY_SYSTEM = LINUX | WINDOWS | WEB };
// What the system the tests run on is, and does.
struct system_under_test {
    save_system system;
    bool keeps_backups;  // the old file as rida.ini~
};
extern const system_under_test THIS_SYSTEM;

// Makes the step fail, on top of what is armed already: the stand-in for the
// step's call in the system's table asks fault_now() each time.
void arm_step(const step_fault& fault);
// The error the step is to fail with on this call, or 0.
int fault_now(save_step step);
// Whether the step is armed at all (write_short works differently even without an error).
bool armed(save_step step);
// What a write of size bytes does under the armed steps: fails with error, or
// takes the first `take` bytes (none where writes take nothing, 100 where they
// come short). Each system's stand-in for its write does what this says.
struct planned_write {
    int error = 0;
    std::size_t take = 0;
};
planned_write plan_write(std::size_t size);
// What another writer does where another_writer_first is armed: makes
// rida.ini, where nothing has that name yet.
void another_writer_makes_the_file();

// What each system implements: the table set aside and restored, every step
// working again; the step's stand-in installed; the save sent in place (the
// other names that leaves in the folder); which file a path names now.
void keep_calls();
void restore_calls();
void install_step(save_step step);
std::set<std::string> force_in_place();
std::uint64_t identity_of(const char* path);

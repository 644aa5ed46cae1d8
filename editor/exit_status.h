// The program's exit statuses, one set for the table screen and every text
// command, which the README and the manual page list.
#pragma once

namespace exit_status {

constexpr int done = 0;
constexpr int failed = 1;      // it could not do what it was asked: a file it cannot read, or a save refused
constexpr int found = 1;       // --check's problems, --diff's difference, --merge's conflict or a changed file
constexpr int trouble = 2;     // --check, --diff, --merge: a file it cannot read, or a result it cannot write
constexpr int usage = 2;       // arguments that no form of the command takes
constexpr int not_synced = 3;  // saved, but the folder could not be synced: a crash may still undo it

}  // namespace exit_status

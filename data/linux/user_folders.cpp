/*
 * Finds the user's folders from the environment, where a variable set to nothing counts as unset.
 */
#include "data/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    // An account without a usable entry gives an empty string.
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

std::string temp_folder() {
    const char* temp = std::getenv("TMPDIR");
    return temp != nullptr && *temp != '\0' ? temp : "/tmp";
}

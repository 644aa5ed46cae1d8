#include "data/user_folders.h"

// The folders of the page's own file system, which the runtime makes.
std::string home_folder() { return "/home/web_user"; }

std::string temp_folder() { return "/tmp"; }

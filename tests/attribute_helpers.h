// Extended attributes and ACLs that the tests give a file and expect it to keep.
#pragma once

#include <filesystem>
#include <string>

// Every extended attribute of the file, its ACL (system.posix_acl_access)
// among them, as "name=value" lines in the order of their names.
std::string attributes_of(const std::filesystem::path& path);
// Gives the file a user. attribute and an ACL that grants user 65534 and the
// file's group other rights than its bits say. False, with why, where the
// file system keeps no such thing.
bool give_attributes(const std::filesystem::path& path, std::string& why);

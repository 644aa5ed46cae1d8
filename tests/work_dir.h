// A new temporary folder, in $TMPDIR where it is set (TMP or TEMP on Windows),
// as the working directory for as long as the object lives, since the data file
// is always "rida.ini" in the working directory.
#pragma once

#include <filesystem>
#include <random>
#include <string>

class work_dir {
public:
    explicit work_dir(const char* prefix = "zerariri", bool enter = true)
        : work_dir(prefix, std::filesystem::temp_directory_path(), enter) {}
    work_dir(const char* prefix, const std::filesystem::path& base, bool enter)
        : home_(std::filesystem::current_path()), entered_(enter) {
        for (unsigned n = std::random_device{}();; ++n) {
            path_ = base / (std::string(prefix) + "-" + std::to_string(n));
            if (std::filesystem::create_directory(path_)) break;
        }
        if (entered_) std::filesystem::current_path(path_);
    }
    ~work_dir() {
        if (entered_) std::filesystem::current_path(home_);
        std::filesystem::remove_all(path_);
    }
    work_dir(const work_dir&) = delete;
    work_dir& operator=(const work_dir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path home_, path_;
    bool entered_;
};

// Where to make a folder that another user must reach by its path (the tests
// that run as nobody): $TMPDIR where others may pass through every folder down
// to it, else /tmp, since a private $TMPDIR (0700, as per-user temporary
// folders are) lets no other user in.
inline std::filesystem::path base_every_user_reaches() {
    namespace fs = std::filesystem;
    const fs::path base = fs::canonical(fs::temp_directory_path());
    for (fs::path folder = base;; folder = folder.parent_path()) {
        if ((fs::status(folder).permissions() & fs::perms::others_exec) == fs::perms::none) return "/tmp";
        if (folder == folder.root_path()) return base;
    }
}

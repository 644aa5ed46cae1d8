// A new temporary folder, in $TMPDIR where it is set (TMP or TEMP on Windows),
// as the working directory for as long as the object lives, since the data file
// is always "rida.ini" in the working directory.
#pragma once

#include <filesystem>
#include <random>
#include <string>

class work_dir {
public:
    explicit work_dir(const char* prefix = "zerariri") : home_(std::filesystem::current_path()) {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (unsigned n = std::random_device{}();; ++n) {
            path_ = base / (std::string(prefix) + "-" + std::to_string(n));
            if (std::filesystem::create_directory(path_)) break;
        }
        std::filesystem::current_path(path_);
    }
    ~work_dir() {
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(path_);
    }
    work_dir(const work_dir&) = delete;
    work_dir& operator=(const work_dir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path home_, path_;
};

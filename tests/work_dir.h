// A new temporary folder, in $TMPDIR where it is set, as the working directory
// for as long as the object lives, since the data file is always "rida.ini" in
// the working directory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

class work_dir {
public:
    explicit work_dir(const char* prefix = "zerariri") : home_(std::filesystem::current_path()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = name;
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

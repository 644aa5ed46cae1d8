// The reads and the save by a file's name, on every system: each looks the
// file up once and goes on with what it found.
#include "data/file_read.h"
#include "data/file_write.h"

bool read_file(const char* name, std::string& contents, std::size_t limit, std::uint64_t& size) {
    return read_file(*look_up_file(name), contents, limit, size);
}

bool read_file(const char* name, std::string& contents, std::size_t limit) {
    std::uint64_t size = 0;
    return read_file(name, contents, limit, size);
}

file_outcome write_file(const char* name, std::string_view bytes, const file_stamp* expected, old_file old) {
    file_outcome outcome = write_file(*look_up_file(name), bytes, expected, old);
    name_file(outcome, name);
    return outcome;
}

bool stamp_file(const char* name, file_stamp& stamp) { return stamp_file(*look_up_file(name), stamp); }

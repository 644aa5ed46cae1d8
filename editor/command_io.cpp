#include "editor/command_io.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>

#include "console/terminal.h"
#include "data/file_read.h"
#include "data/image_read.h"
#include "data/scenario_image.h"
#include "data/write_problem_words.h"
#include "text/cp932.h"
#include "text/utf8.h"
#include "text/visible_text.h"

namespace {

constexpr int USAGE_STATUS = 2;

// One '?' for each character that the locale cannot show, and for each byte
// that is no UTF-8.
std::string utf8_to_locale(std::string_view utf8) {
    std::wstring text;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const bool fits = next_utf8(utf8, i, c) && c <= WCHAR_MAX;
        text += fits ? static_cast<wchar_t>(c) : L'?';
    }
    return unicode_to_locale(text);
}

}  // namespace

bool read_input(const char* name, std::string& contents, std::size_t limit) {
    if (std::string_view(name) == "-") {
        use_binary(stdin);
        return read_standard_input(contents, limit);
    }
    return read_file(name, contents, limit);
}

void print_cannot_read(const char* name) { print_text(stderr, read_failure_line(name, cannot_read_reason(errno))); }

namespace {

// The image of what was read from name, or the file and why there is none on
// standard error, as the table screen's load says it.
bool image_of(const char* name, bool read, const std::string& bytes, scenario_image& image) {
    const image_read outcome = image_of_read(read, bytes, image);
    if (!outcome.loaded()) print_text(stderr, read_failure_line(name, outcome.reason));
    return outcome.loaded();
}

}  // namespace

bool read_image(const char* name, scenario_image& image) {
    std::string bytes;
    const bool read = read_input(name, bytes, IMAGE_SIZE);
    return image_of(name, read, bytes, image);
}

bool read_image(const char* name, found_file& file, scenario_image& image, std::uint64_t& size) {
    std::string bytes;
    const bool read = read_file(file, bytes, IMAGE_SIZE, size);
    return image_of(name, read, bytes, image);
}

std::uint64_t rest_of_standard_input() {
    constexpr std::size_t CHUNK = 1 << 16;
    std::uint64_t total = 0;
    std::string chunk;
    while (read_standard_input(chunk, CHUNK) && !chunk.empty()) {
        total += chunk.size();
        if (chunk.size() < CHUNK) break;
    }
    return total;
}

namespace {

// The whole file read (or not) from name, or why it is none.
bool whole_file_of(const char* name, bool read, const std::string& bytes) {
    if (!read) {
        print_cannot_read(name);
        return false;
    }
    const std::string file = std::string(name) + ": ";
    if (bytes.size() < IMAGE_SIZE) {
        print_line(stderr, file, short_file_reason(bytes.size()));
        return false;
    }
    if (bytes.size() > WHOLE_FILE_LIMIT) {
        print_line(stderr, file, "longer than " + std::to_string(WHOLE_FILE_LIMIT) + " bytes");
        return false;
    }
    return true;
}

}  // namespace

bool read_whole_file(const char* name, std::string& bytes) {
    return whole_file_of(name, read_input(name, bytes, WHOLE_FILE_LIMIT + 1), bytes);
}

bool read_whole_file(const char* name, found_file& file, std::string& bytes) {
    std::uint64_t size = 0;
    return whole_file_of(name, read_file(file, bytes, WHOLE_FILE_LIMIT + 1, size), bytes);
}

// Why the save failed, or nullptr where it did not. No default: a new
// outcome of the save does not compile until it is given its message here.
const char* save_failure(write_result result) {
    switch (result) {
        case write_result::cannot_open: return "cannot be opened for writing; it was left as it was";
        case write_result::cannot_write: return "could not be saved; a step of the writing failed";
        case write_result::not_synced:
            return "holds the new data, but its folder could not be synced: a crash may still lose the change";
        case write_result::changed: return "was changed by another program since it was read; it was left as it was";
        case write_result::written: return nullptr;
    }
    return nullptr;
}

std::string failure_line(const write_outcome& outcome) {
    std::string line = save_failure(outcome.result);
    if (outcome.problem != write_problem::none && outcome.problem != write_problem::changed) {
        line.insert(std::min(line.find_first_of(";:"), line.size()),
                    std::string(" (") + words_for(outcome.problem).error + ")");
    }
    return line;
}

void print_line(std::FILE* out, std::string_view prefix, std::string_view utf8) {
    print_text(out, visible_text(std::string(prefix) + utf8_to_locale(utf8)) + "\n");
}

bool write_to_stdout(std::string_view bytes) {
    use_binary(stdout);  // the same bytes on every system
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

int usage_error(const char* synopsis) {
    print_text(stderr, std::string("zerariri: usage: zerariri ") + synopsis + "\n");
    return USAGE_STATUS;
}

#include "editor/command_io.h"

#include <cwchar>

#include "console/terminal.h"
#include "data/file_read.h"
#include "data/image_read.h"
#include "data/scenario_image.h"
#include "editor/exit_status.h"
#include "text/cp932.h"
#include "text/messages.h"
#include "text/utf8.h"
#include "text/visible_text.h"

namespace {

// One '?' for each character that the locale cannot show, and for each byte
// that is no UTF-8.
std::string utf8_to_locale(std::string_view utf8) {
    std::wstring text;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        // Where wchar_t has 16 bits, as on Windows, a character past U+FFFF becomes one '?'
        // instead of being cut to a wrong one.
        const bool fits = next_utf8(utf8, i, c) && c <= WCHAR_MAX;
        text += fits ? static_cast<wchar_t>(c) : L'?';
    }
    return unicode_to_locale(text);
}

}  // namespace

namespace {

// What was read (or not) of name, cut to the limit where there was more.
file_outcome bounded(const file_outcome& read, std::string& bytes) {
    if (!read.ok() || bytes.size() <= INPUT_LIMIT) return read;
    bytes.resize(INPUT_LIMIT);
    return too_long(read.path.c_str(), INPUT_LIMIT);
}

// The whole file read (or not) from name, or why it is none.
file_outcome whole_file_of(const file_outcome& read, const std::string& bytes) {
    if (!read.ok()) return read;
    if (bytes.size() < IMAGE_SIZE) return too_short(read.path.c_str(), bytes.size());
    return read;
}

}  // namespace

file_outcome read_input(const char* name, std::string& contents) {
    // One byte more than the limit tells a longer input from one that fills it.
    if (std::string_view(name) != "-") {
        return bounded(read_outcome(name, read_file_or_pipe(name, contents, INPUT_LIMIT + 1)), contents);
    }
    use_binary(stdin);
    return bounded(read_outcome(name, read_standard_input(contents, INPUT_LIMIT + 1)), contents);
}

file_outcome read_image(const char* name, scenario_image& image) {
    std::string bytes;
    return image_of_read(read_input(name, bytes), bytes, image);
}

file_outcome read_image(const char* name, found_file& file, scenario_image& image, std::uint64_t& size) {
    std::string bytes;
    return image_of_read(read_outcome(name, read_file(file, bytes, IMAGE_SIZE, size)), bytes, image);
}

file_outcome read_image_of_standard_input(scenario_image& image) {
    std::string bytes;
    use_binary(stdin);
    return image_of_read(read_outcome("-", read_standard_input(bytes, IMAGE_SIZE)), bytes, image);
}

std::uint64_t rest_of_standard_input() {
    constexpr std::size_t CHUNK = 1 << 16;
    std::uint64_t total = 0;
    std::string chunk;
    while (read_standard_input(chunk, CHUNK) && !chunk.empty()) {
        total += chunk.size();
        // A chunk that is not full is the last: 70000 bytes come as 65536 and 4464, with no third
        // read.
        if (chunk.size() < CHUNK) break;
    }
    return total;
}

file_outcome read_whole_file(const char* name, std::string& bytes) {
    return whole_file_of(read_input(name, bytes), bytes);
}

file_outcome read_whole_file(const char* name, found_file& file, std::string& bytes) {
    std::uint64_t size = 0;
    return whole_file_of(bounded(read_outcome(name, read_file(file, bytes, INPUT_LIMIT + 1, size)), bytes), bytes);
}

file_stamp stamp_of_read(std::string_view bytes, std::uint64_t size) {
    file_stamp read;
    read.known = true;
    read.size = size;
    read.head = bytes.substr(0, IMAGE_SIZE);
    read.head_read = true;
    return read;
}

int refuse(const file_outcome& outcome, int status) {
    print_text(stderr, error_line(outcome));
    return status;
}

int refuse_load(const file_outcome& outcome) {
    // The file named as given, as the line on standard error names it.
    const screen_said said = screen_words(outcome);
    const std::string text = cp932_to_locale(said.text);
    print_text(stdout, (said.named ? filled(text, {visible_text(outcome.path)}) : text) + "\n");
    std::fflush(stdout);  // first, where both go to one terminal
    return refuse(outcome);
}

void print_line(std::FILE* out, std::string_view prefix, std::string_view utf8) {
    // Joined before visible_text, so that control characters in a file name are shown too; the
    // newline added after it is the only one that stays a line break.
    print_text(out, visible_text(std::string(prefix) + utf8_to_locale(utf8)) + "\n");
}

bool write_to_stdout(std::string_view bytes) {
    use_binary(stdout);  // the same bytes on every system
    // fwrite may only fill the buffer, so a full disk can first show in fflush.
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

int usage_error(const char* synopsis) {
    print_text(stderr, std::string("zerariri: usage: zerariri ") + synopsis + "\n");
    return exit_status::usage;
}

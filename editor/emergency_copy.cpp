#include "editor/emergency_copy.h"

#include <algorithm>
#include <cstring>

#include "console/decimal_text.h"
#include "data/data_file.h"
#include "data/new_file.h"
#include "data/scenario_image.h"
#include "data/table_origin.h"

namespace {

constexpr int MAX_COPIES = 100;  // rida.ini.save, then .save.1 to .save.99
constexpr char SAVE_SUFFIX[] = ".save";

// Fixed buffers, as a signal handler may not allocate.
struct text_buffer {
    char bytes[512];
    std::size_t size = 0;

    text_buffer& operator<<(std::string_view text) {
        const std::size_t n = std::min(text.size(), sizeof bytes - 1 - size);
        std::memcpy(bytes + size, text.data(), n);
        size += n;
        bytes[size] = '\0';
        return *this;
    }
    text_buffer& operator<<(int n) {
        char digits[MAX_DECIMAL_DIGITS];
        return *this << std::string_view(digits, write_decimal(static_cast<unsigned>(n), digits));
    }
};

text_buffer note;

// The n-th name that the copy may take.
void copy_name(int n, text_buffer& name) {
    name.size = 0;
    name << data_file_name() << SAVE_SUFFIX;
    if (n > 0) name << "." << n;
}

}  // namespace

std::string_view write_emergency_copy() {
    if (!tables_changed()) return {};
    // The tables lie in memory as the file holds them: written as they are, nothing allocated.
    const char* image = reinterpret_cast<const char*>(&scenario_tables);
    text_buffer name;
    note.size = 0;
    for (int n = 0; n < MAX_COPIES; ++n) {
        copy_name(n, name);
        switch (write_new_file(name.bytes, image, IMAGE_SIZE)) {
            case new_file_result::written:
                note << "zerariri: the unsaved changes are in " << name.bytes << "\n";
                return {note.bytes, note.size};
            case new_file_result::taken: continue;
            case new_file_result::failed:
                note << "zerariri: " << name.bytes << ": cannot be written; the unsaved changes are lost\n";
                return {note.bytes, note.size};
        }
    }
    note << "zerariri: " << name.bytes << " and every name before it exist; the unsaved changes are lost\n";
    return {note.bytes, note.size};
}

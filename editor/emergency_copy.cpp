#include "editor/emergency_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/file_outcome.h"
#include "data/new_file.h"
#include "data/path_name.h"
#include "data/scenario_image.h"
#include "data/table_origin.h"
#include "data/user_folders.h"
#include "text/decimal_text.h"
#include "text/visible_text.h"

namespace {

constexpr int MAX_COPIES = 100;         // NAME.save, then .save.1 to .save.99
constexpr std::size_t NUMBER_ROOM = 3;  // ".99"

constexpr std::size_t REASON_ROOM =
    64;  // a fault's longest words, or "error" and a number; a missing folder's around it
constexpr std::string_view WRITTEN = "zerariri: the unsaved changes are in ";
constexpr std::string_view LOST = "zerariri: the unsaved changes are lost: ";
constexpr std::string_view ALL_TAKEN = " and every name before it exist";

// Text of a size fixed beforehand, as a signal handler may not allocate.
class text_buffer {
public:
    void make_room(std::size_t capacity) {
        bytes_ = std::make_unique<char[]>(capacity + 1);
        capacity_ = capacity;
        clear();
    }
    void clear() {
        size_ = 0;
        if (bytes_) bytes_[0] = '\0';
    }
    text_buffer& operator<<(std::string_view text) {
        if (!bytes_) return *this;  // no room made yet
        const std::size_t n = std::min(text.size(), capacity_ - size_);
        std::memcpy(bytes_.get() + size_, text.data(), n);
        size_ += n;
        bytes_[size_] = '\0';
        return *this;
    }
    text_buffer& operator<<(int n) {
        char digits[MAX_DECIMAL_DIGITS];
        return *this << std::string_view(digits, write_decimal(static_cast<unsigned>(n), digits));
    }
    const char* c_str() const { return bytes_ ? bytes_.get() : ""; }
    char* room() { return bytes_.get(); }  // for a call that writes its capacity and a terminator
    std::string_view view() const { return {c_str(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0, size_ = 0;
};

// A folder where the copy may go, and the first of the names it may take there.
struct copy_place {
    std::string folder;
    std::string name;
    std::string shown;                      // the folder and the name as the line shows them
    bool private_only;                      // readable by the user alone, whatever the data file allows
    std::string shown_folder;               // the folder as the line shows it
    std::vector<std::size_t> shown_length;  // of each part's end in folder: how long it is shown
};

// All that the signal handler reaches but the table file (signal_handlers),
// made ready beforehand: it may not allocate.
struct copy_for_signals {
    std::vector<copy_place> places;
    text_buffer name;
    text_buffer note;
    text_buffer scratch;     // a part of a place's folder, looked at when no copy can be made there
    char image[IMAGE_SIZE];  // the file's bytes, put together where nothing need be allocated
};
copy_for_signals for_signals;

// The data file's full path as one name: every separator a '%'. Where that is
// longer than a folder takes, its end, which names the file and the folders nearest it.
std::string flat_name(const std::string& full) {
    std::string flat = full;
    for (char& c : flat) {
        if (c == '/' || c == '\\' || c == ':') c = '%';
    }
    const std::size_t room = LONGEST_NAME - (sizeof COPY_SUFFIX - 1) - NUMBER_ROOM;
    if (flat.size() > room) {
        // From the start of a whole character.
        std::size_t from = flat.size() - room;
        while (from < flat.size() && (static_cast<unsigned char>(flat[from]) & 0xC0) == 0x80) ++from;
        flat.erase(0, from);
    }
    return flat + COPY_SUFFIX;
}

// The place, and its folder as the line shows it from the start to each
// part's end, as a missing folder is named there.
void add_place(const std::string& folder, const std::string& file_name, std::string shown, bool private_only) {
    if (folder.empty()) return;
    copy_place place{folder, file_name, std::move(shown), private_only, visible_text(folder), {}};
    place.shown_length.assign(folder.size() + 1, 0);
    for (std::size_t end = 1; end <= folder.size(); ++end) {
        if (end == folder.size() || folder[end] == '/' || folder[end] == '\\') {
            place.shown_length[end] = visible_text(folder.substr(0, end)).size();
        }
    }
    for_signals.places.push_back(std::move(place));
}
void add_place(const std::string& folder, const std::string& file_name, bool private_only) {
    add_place(folder, file_name, visible_text(join_path(folder, file_name)), private_only);
}

// In the words of every read and save: one fault is said one way, and where
// the place's folder is missing, its first part that is.
void append_reason(int error, const copy_place& place, text_buffer& out) {
    const file_fault fault = fault_of(error);
    out << fault_words(fault);
    if (fault == file_fault::other) out << " " << error;
    if (error != ENOENT) return;
    if (const std::size_t missing = missing_folder_length(place.folder.c_str(), for_signals.scratch.room())) {
        const missing_phrase words = missing_words(missing_part::kind::folder);
        out << words.before << std::string_view(place.shown_folder).substr(0, place.shown_length[missing])
            << words.after;
    }
}

}  // namespace

void prepare_emergency_copy(const table_file& file) {
    signal_handlers.file = &file;
    std::vector<copy_place>& places = for_signals.places;
    places.clear();
    const path_parts data = split_path(file.name);
    // Beside the file, under the name it was given, as the user knows it.
    add_place(data.folder.empty() ? "." : data.folder, data.file + COPY_SUFFIX,
              visible_text(std::string(file.name) + COPY_SUFFIX), false);
    const std::string flat = flat_name(full_path(file.name));
    add_place(home_folder(), flat, true);
    add_place(temp_folder(), flat, true);

    std::size_t longest = 0, all = 0, longest_folder = 0;
    for (const auto& place : places) {
        longest = std::max(longest, place.name.size());
        longest_folder = std::max(longest_folder, place.folder.size());
        all += 2 * place.shown.size() + ALL_TAKEN.size() + REASON_ROOM + 2 * NUMBER_ROOM + 4 +
               place.shown_folder.size();
    }
    for_signals.name.make_room(longest + NUMBER_ROOM);
    for_signals.scratch.make_room(longest_folder);
    for_signals.note.make_room(std::max(WRITTEN.size(), LOST.size()) + all + 1);
}

void visit_emergency_copy_names(const std::function<void(const copy_name&)>& visit) {
    copy_name name;
    for (const copy_place& place : for_signals.places) {
        name.folder = place.folder;
        for (int n = 0; n < MAX_COPIES; ++n) {
            const std::string number = n > 0 ? "." + std::to_string(n) : "";
            name.name.assign(place.name).append(number);
            name.shown.assign(place.shown).append(number);
            visit(name);
        }
    }
}

std::string_view write_emergency_copy() {
    const table_file* file = signal_handlers.file;
    if (file == nullptr || !tables_changed(*file)) return {};
    auto& [places, name, note, scratch, image] = for_signals;
    copy_tables(image);
    note.clear();
    note << LOST;
    for (std::size_t p = 0; p < places.size(); ++p) {
        const copy_place& place = places[p];
        const unsigned mode = place.private_only ? 0600 : copy_permissions(file->name);
        if (p > 0) note << "; ";
        int n = 0;
        for (; n < MAX_COPIES; ++n) {
            name.clear();
            name << place.name;
            if (n > 0) name << "." << n;
            const new_file_outcome outcome =
                write_new_file(place.folder.c_str(), name.c_str(), image, IMAGE_SIZE, mode);
            if (outcome.result == new_file_result::taken) continue;
            if (outcome.result == new_file_result::written) {
                note.clear();
                note << WRITTEN << place.shown;
                if (n > 0) note << "." << n;
                note << "\n";
                return note.view();
            }
            note << place.shown;
            if (n > 0) note << "." << n;
            note << ": ";
            append_reason(outcome.error, place, note);
            break;
        }
        if (n == MAX_COPIES) note << place.shown << "." << MAX_COPIES - 1 << ALL_TAKEN;
    }
    note << "\n";
    return note.view();
}

// The data file on Windows: loading, and the safe save on Windows' own terms.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "console/console.h"
#include "console/cp932.h"
#include "console/scripted_backend.h"
#include "data/data_file.h"
#include "data/scenario_image.h"
#include "data/tables.h"
#include "data/windows_file_calls.h"
#include "editor/view_state.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int PROMPT_ROW = 23;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string patterned_image(std::size_t size = IMAGE_SIZE) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    return bytes;
}

std::string table_bytes() {
    std::string image(IMAGE_SIZE, '\0');
    tables_to_image(image.data());
    return image;
}

std::string padded(std::string_view text, int ideographic_spaces) {
    std::string utf8(text);
    for (int i = 0; i < ideographic_spaces; ++i) utf8 += "　";
    return utf8;
}

const std::string SAVED = padded("セーブしました。", 13);
const std::string CANNOT_OPEN = padded("セーブできません。", 10);
const std::string CANNOT_WRITE = padded("ファイルを作れません。", 9);

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Another program's hold on a file, with the sharing it allows others.
struct held_file {
    HANDLE handle;
    held_file(const wchar_t* name, DWORD share)
        : handle(CreateFileW(name, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~held_file() { CloseHandle(handle); }
};

class file_windows : public testing::Test {
protected:
    void SetUp() override {
        saved_calls = windows_file_ops;
        set_default_tables();
    }
    void TearDown() override {
        windows_file_ops = saved_calls;
        SetFileAttributesW(L"rida.ini", FILE_ATTRIBUTE_NORMAL);
    }

    // Calls save_data() with these characters typed, and returns the start of
    // the prompt row as UTF-8, as many bytes of it as the expected text has.
    std::string save_typing(std::string_view typed, const std::string& expected) {
        scripted_backend keys;
        keys.type(typed);
        console_open(keys);
        prompt_row = PROMPT_ROW;
        save_data();
        console_close();
        return cp932_to_locale(model_row_text(console_screen(), PROMPT_ROW).substr(0, cp932(expected).size()));
    }

    work_dir dir{"zerariri-data"};
    windows_file_calls saved_calls{};
};

TEST_F(file_windows, loads_a_whole_image_and_refuses_anything_less) {
    struct load_case {
        const char* what;
        int size;  // of the file; -1 for none, -2 for a folder of that name
        const char* output;
    };
    const load_case cases[] = {
        {"exactly 1856 bytes", 1856, ""},
        {"bytes past the image", 1900, ""},
        {"one byte short", 1855, "ファイルを読めません。\n"},
        {"empty", 0, "ファイルを読めません。\n"},
        {"missing", -1, "rida.iniを読めません\n"},
        {"a folder", -2, "rida.iniを読めません\n"},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_default_tables();
        const std::string defaults = table_bytes();
        fs::remove_all("rida.ini");
        const std::string image = patterned_image(c.size < 0 ? 0 : static_cast<std::size_t>(c.size));
        if (c.size >= 0) write_bytes("rida.ini", image);
        if (c.size == -2) fs::create_directory("rida.ini");

        testing::internal::CaptureStdout();
        const bool loaded = load_data();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(loaded, *c.output == '\0');
        EXPECT_EQ(table_bytes(), loaded ? image.substr(0, IMAGE_SIZE) : defaults);
    }
    fs::remove_all("rida.ini");
}

TEST_F(file_windows, a_new_file_and_a_replaced_one_hold_the_tables_exactly) {
    EXPECT_EQ(save_typing("", SAVED), SAVED);
    EXPECT_EQ(read_bytes("rida.ini"), table_bytes());
    EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});

    write_bytes("rida.ini", patterned_image(2000));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load_data());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(save_typing("1", SAVED), SAVED);
    EXPECT_EQ(read_bytes("rida.ini"), patterned_image());
    EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});
}

TEST_F(file_windows, the_new_file_keeps_the_old_ones_attributes) {
    write_bytes("rida.ini", patterned_image());
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesW(L"rida.ini", kept));
    if ((GetFileAttributesW(L"rida.ini") & kept) != kept) GTEST_SKIP() << "this file system keeps no such attributes";
    EXPECT_EQ(save_typing("1", SAVED), SAVED);
    EXPECT_EQ(read_bytes("rida.ini"), table_bytes());
    EXPECT_EQ(GetFileAttributesW(L"rida.ini") & kept, kept);
}

TEST_F(file_windows, what_may_not_be_written_now_is_left_whole) {
    struct hold_case {
        const char* what;
        DWORD attributes;
        DWORD shared;  // what another program holding the file open lets others do; ~0 for no hold
        const std::string& message;
    };
    const hold_case cases[] = {
        {"a read-only file", FILE_ATTRIBUTE_READONLY, ~DWORD{0}, CANNOT_OPEN},
        {"held open by a program that lets others only read", FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ, CANNOT_WRITE},
        {"held open by a program that lets others write but not replace it", FILE_ATTRIBUTE_NORMAL,
         FILE_SHARE_READ | FILE_SHARE_WRITE, CANNOT_WRITE},
    };
    const std::string old = patterned_image();
    for (const hold_case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFileAttributesW(L"rida.ini", FILE_ATTRIBUTE_NORMAL);
        write_bytes("rida.ini", old);
        ASSERT_TRUE(SetFileAttributesW(L"rida.ini", c.attributes));
        {
            const held_file held(L"rida.ini", c.shared == ~DWORD{0} ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : c.shared);
            ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
            EXPECT_EQ(save_typing("1", c.message), c.message);
        }
        EXPECT_EQ(read_bytes("rida.ini"), old);
        EXPECT_EQ(GetFileAttributesW(L"rida.ini") & FILE_ATTRIBUTE_READONLY, c.attributes & FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});
    }
}

BOOL fails_with(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Whether a call is about the new file beside the data file.
bool is_temporary(const wchar_t* path) { return std::wstring(path).find(L"~rida.ini.") != std::wstring::npos; }

TEST_F(file_windows, each_failing_step_is_reported_and_leaves_no_stray_file) {
    struct fault_case {
        const char* what;
        void (*install)();
        const std::string& message;
        bool rewritten;  // the old file holds the new data: written in place
    };
    const fault_case cases[] = {
        {"the disk is full",
         [] { windows_file_ops.write = [](HANDLE, const void*, DWORD, DWORD*) { return fails_with(ERROR_DISK_FULL); }; },
         CANNOT_WRITE, false},
        {"writes come short but all arrive",
         [] {
             windows_file_ops.write = [](HANDLE f, const void* d, DWORD n, DWORD* w) {
                 return WriteFile(f, d, n < 100 ? n : 100, w, nullptr);
             };
         },
         SAVED, true},
        {"the new file cannot be flushed",
         [] { windows_file_ops.flush = [](HANDLE) { return fails_with(ERROR_IO_DEVICE); }; }, CANNOT_WRITE, false},
        {"the move fails", [] { windows_file_ops.move = [](const wchar_t*, const wchar_t*) { return fails_with(ERROR_IO_DEVICE); }; },
         CANNOT_WRITE, false},
        {"no new file may be made beside it: rewritten in place",
         [] {
             windows_file_ops.create = [](const wchar_t* p, DWORD a, DWORD s, DWORD d) {
                 if (is_temporary(p)) {
                     SetLastError(ERROR_ACCESS_DENIED);
                     return INVALID_HANDLE_VALUE;
                 }
                 return CreateFileW(p, a, s, nullptr, d, FILE_ATTRIBUTE_NORMAL, nullptr);
             };
         },
         SAVED, true},
        {"in place, the file cannot be cut to size",
         [] {
             windows_file_ops.create = [](const wchar_t* p, DWORD a, DWORD s, DWORD d) {
                 if (is_temporary(p)) {
                     SetLastError(ERROR_ACCESS_DENIED);
                     return INVALID_HANDLE_VALUE;
                 }
                 return CreateFileW(p, a, s, nullptr, d, FILE_ATTRIBUTE_NORMAL, nullptr);
             };
             windows_file_ops.set_end = [](HANDLE) { return fails_with(ERROR_IO_DEVICE); };
         },
         CANNOT_WRITE, true},
    };
    const std::string old = patterned_image(2000);
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes("rida.ini", old);
        c.install();
        EXPECT_EQ(save_typing("1", c.message), c.message);
        windows_file_ops = saved_calls;
        const std::string now = read_bytes("rida.ini");
        if (!c.rewritten) {
            EXPECT_EQ(now, old);
        } else if (&c.message == &SAVED) {
            EXPECT_EQ(now, table_bytes());
        }
        EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});
    }
}

TEST_F(file_windows, other_names_of_the_file_go_on_seeing_it) {
    write_bytes("rida.ini", patterned_image());
    if (!CreateHardLinkW(L"other.ini", L"rida.ini", nullptr)) GTEST_SKIP() << "no hard links here";
    EXPECT_EQ(save_typing("1", SAVED), SAVED);
    EXPECT_EQ(read_bytes("rida.ini"), table_bytes());
    EXPECT_EQ(read_bytes("other.ini"), table_bytes());

    fs::remove("other.ini");
    fs::create_directory("real");
    write_bytes("real/data.ini", patterned_image());
    fs::remove("rida.ini");
    // wine says it made the link, and makes none.
    if (!CreateSymbolicLinkW(L"rida.ini", L"real\\data.ini", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        GetFileAttributesW(L"rida.ini") == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "no symbolic links here";
    }
    EXPECT_EQ(save_typing("1", SAVED), SAVED);
    EXPECT_TRUE(GetFileAttributesW(L"rida.ini") & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(read_bytes("real/data.ini"), table_bytes());
    EXPECT_EQ(names_in("real"), std::set<std::string>{"data.ini"});
}

}  // namespace

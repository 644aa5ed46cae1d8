// The data file on Windows: the safe save on Windows' own terms.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/scripted_backend.h"
#include "data/data_file.h"
#include "data/file_outcome.h"
#include "data/file_read.h"
#include "data/file_write.h"
#include "data/table_origin.h"
#include "data/tables.h"
#include "data/windows/windows_file_calls.h"
#include "data/windows/windows_path.h"
#include "data_file_helpers.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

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
        save_with(keys, editor);
        return prompt_start(expected);
    }

    work_dir dir{"zerariri-data"};
    editor_state editor;  // the built-in scenario, as the program starts
    windows_file_calls saved_calls{};
};

TEST_F(file_windows, a_new_file_and_a_replaced_one_hold_the_tables_exactly) {
    EXPECT_EQ(save_typing("", SAVED), SAVED);
    EXPECT_EQ(read_bytes("rida.ini"), tables_image());
    EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});

    ASSERT_TRUE(load_written(patterned_image(2000), editor.file));
    EXPECT_EQ(save_typing("1", SAVED), SAVED);
    EXPECT_EQ(read_bytes("rida.ini"), patterned_image());
    // The file it replaced, whole, as the backup.
    EXPECT_EQ(names_in("."), (std::set<std::string>{"rida.ini", "rida.ini~"}));
    EXPECT_EQ(read_bytes("rida.ini~"), patterned_image(2000));
}

// Another program wrote the loaded file: the save asks its own question, and 2
// leaves that program's file.
TEST_F(file_windows, a_file_another_program_wrote_is_asked_about) {
    ASSERT_TRUE(load_written(patterned_image(), editor.file));
    province_table[3].gold = 500;
    const std::string theirs(IMAGE_SIZE, 't');
    write_bytes("rida.ini", theirs);
    const std::string asked = "rida.iniは他のプログラムが変更しました。上書きしますか？(Yes=1/No=2)";
    EXPECT_EQ(save_typing("2", asked), asked);
    EXPECT_TRUE(read_bytes("rida.ini") == theirs);
    EXPECT_EQ(save_typing("1", SAVED), SAVED);
    EXPECT_TRUE(read_bytes("rida.ini") == tables_image());
    EXPECT_TRUE(read_bytes("rida.ini~") == theirs);
}

// A caller with no use for the old file (the merge) gets no NAME~ of it.
TEST_F(file_windows, a_save_that_drops_the_old_file_keeps_no_backup) {
    write_bytes("rida.ini", patterned_image(2000));
    EXPECT_EQ(write_file(*look_up_file("rida.ini"), patterned_image(), nullptr, old_file::drop).result,
              file_result::done);
    EXPECT_EQ(read_bytes("rida.ini"), patterned_image());
    EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});
}

TEST_F(file_windows, the_new_file_keeps_the_old_ones_attributes) {
    write_bytes("rida.ini", patterned_image());
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesW(L"rida.ini", kept));
    if ((GetFileAttributesW(L"rida.ini") & kept) != kept) GTEST_SKIP() << "this file system keeps no such attributes";
    EXPECT_EQ(save_typing("1", SAVED), SAVED);
    EXPECT_EQ(read_bytes("rida.ini"), tables_image());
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
        {"held open by a program that lets others do nothing", FILE_ATTRIBUTE_NORMAL, 0, CANNOT_WRITE},
        {"held open by a program that lets others only read", FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ, CANNOT_WRITE},
        {"held open by a program that lets others write but not replace it", FILE_ATTRIBUTE_NORMAL,
         FILE_SHARE_READ | FILE_SHARE_WRITE, CANNOT_WRITE},
    };
    static DWORD paused_ms;
    windows_file_ops.pause = [](DWORD ms) { paused_ms += ms; };  // the hold outlasts every pause
    const std::string old = patterned_image();
    for (const hold_case& c : cases) {
        SCOPED_TRACE(c.what);
        paused_ms = 0;
        SetFileAttributesW(L"rida.ini", FILE_ATTRIBUTE_NORMAL);
        write_bytes("rida.ini", old);
        ASSERT_TRUE(SetFileAttributesW(L"rida.ini", c.attributes));
        {
            const held_file held(
                L"rida.ini", c.shared == ~DWORD{0} ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : c.shared);
            ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
            EXPECT_EQ(save_typing("1", c.message), c.message);
        }
        // A hold is waited out for about two seconds; a read-only file at once.
        EXPECT_EQ(paused_ms, c.attributes == FILE_ATTRIBUTE_READONLY ? 0u : 1950u);
        EXPECT_EQ(read_bytes("rida.ini"), old);
        EXPECT_EQ(GetFileAttributesW(L"rida.ini") & FILE_ATTRIBUTE_READONLY, c.attributes & FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});
    }
}

BOOL saved_move(const wchar_t* from, const wchar_t* to, bool replace) {
    return MoveFileExW(from, to, (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH);
}

BOOL fails_with(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// A file that a scanner or an indexer holds for a moment: the replace is tried
// again for about two seconds, and its new file removed however that ends.
TEST_F(file_windows, a_file_held_for_a_moment_is_replaced_once_it_is_free) {
    static int refusals, moves, removals;
    static DWORD refused_with, paused_ms;
    windows_file_ops.pause = [](DWORD ms) { paused_ms += ms; };
    windows_file_ops.move = [](const wchar_t* from, const wchar_t* to, bool replace) {
        if (std::wstring_view(to).ends_with(L'~')) return saved_move(from, to, replace);  // the backup, once saved
        ++moves;
        return moves <= refusals ? fails_with(refused_with) : saved_move(from, to, replace);
    };
    windows_file_ops.remove = [](const wchar_t* path) {
        ++removals;
        return removals <= 2 ? fails_with(ERROR_SHARING_VIOLATION) : DeleteFileW(path);
    };
    struct hold_case {
        int refusals;
        DWORD error;
        const std::string& message;
        int moves;  // how often the replace was tried
    };
    const hold_case cases[] = {
        {3, ERROR_SHARING_VIOLATION, SAVED, 4},
        {39, ERROR_ACCESS_DENIED, SAVED, 40},
        {1000, ERROR_SHARING_VIOLATION, CANNOT_WRITE, 40},
        {1000, ERROR_LOCK_VIOLATION, CANNOT_WRITE, 40},
        {1000, ERROR_IO_DEVICE, CANNOT_WRITE, 1},  // no hold: not tried again
    };
    const std::string old = patterned_image();
    for (const hold_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refusals << " refusals with error " << c.error);
        write_bytes("rida.ini", old);
        fs::remove("rida.ini~");
        refusals = c.refusals;
        refused_with = c.error;
        moves = removals = 0;
        paused_ms = 0;
        EXPECT_EQ(save_typing("1", c.message), c.message);
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(read_bytes("rida.ini"), c.message == SAVED ? tables_image() : old);
        const std::set<std::string> names = c.message == SAVED ? std::set<std::string>{"rida.ini", "rida.ini~"}
                                                               : std::set<std::string>{"rida.ini"};
        EXPECT_EQ(names_in("."), names);
        if (c.moves == 40 && c.message == CANNOT_WRITE) {
            EXPECT_EQ(paused_ms, 1950u + 100u);  // and the removal's pauses
        }
    }
}

// Another program that holds the file, as a program of its own: a save waits
// out a short hold whatever the program lets others do, and gives up on a
// long one after about two seconds, the old file whole and no new file left.
class held_by_another_program : public file_windows {
protected:
    struct holder {
        PROCESS_INFORMATION process{};
        bool started = false;
        ~holder() {
            if (!started) return;
            TerminateProcess(process.hProcess, 0);
            WaitForSingleObject(process.hProcess, INFINITE);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
        bool still_holding() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }
    };

    // Starts hold_file on rida.ini and returns once it holds the file.
    static void hold(holder& h, DWORD share, DWORD ms) {
        wchar_t self[MAX_PATH];
        const std::wstring path(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
        std::wstring command = L"\"" + path.substr(0, path.find_last_of(L'\\')) + L"\\hold_file.exe\" rida.ini " +
                               std::to_wstring(share) + L" " + std::to_wstring(ms);
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE out_read = nullptr, out_write = nullptr;
        ASSERT_TRUE(CreatePipe(&out_read, &out_write, &inherit, 0));
        SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out_write;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        h.started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                                   &startup, &h.process);
        CloseHandle(out_write);
        char said[5] = {};
        DWORD n = 0;
        const BOOL read = h.started && ReadFile(out_read, said, 4, &n, nullptr);
        CloseHandle(out_read);
        ASSERT_TRUE(h.started) << "cannot start hold_file.exe";
        ASSERT_TRUE(read && std::string_view(said, n) == "held") << "hold_file.exe holds nothing";
    }

    // Each sharing mode that keeps others from replacing the file: all those
    // without leave to delete it.
    struct share_case {
        const char* what;
        DWORD share;
    };
    static constexpr share_case shares[] = {
        {"nothing", 0},
        {"reading", FILE_SHARE_READ},
        {"writing", FILE_SHARE_WRITE},
        {"reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
};

TEST_F(held_by_another_program, a_short_hold_of_any_sharing_mode_is_waited_out) {
    const std::string old = patterned_image(2000);
    for (const share_case& c : shares) {
        SCOPED_TRACE(testing::Message() << "sharing " << c.what);
        fs::remove("rida.ini~");
        write_bytes("rida.ini", old);
        holder h;
        hold(h, c.share, 500);
        EXPECT_EQ(save_typing("1", SAVED), SAVED);
        EXPECT_EQ(read_bytes("rida.ini"), tables_image());
        EXPECT_EQ(names_in("."), (std::set<std::string>{"rida.ini", "rida.ini~"}));
        EXPECT_EQ(read_bytes("rida.ini~"), old);
    }
}

TEST_F(held_by_another_program, a_long_hold_of_any_sharing_mode_is_reported_after_the_wait) {
    const std::string old = patterned_image(2000);
    for (const share_case& c : shares) {
        SCOPED_TRACE(testing::Message() << "sharing " << c.what);
        write_bytes("rida.ini", old);
        {
            holder h;  // ended here, so that the file can be read whatever it shared
            hold(h, c.share, 5000);
            EXPECT_EQ(save_typing("1", CANNOT_WRITE), CANNOT_WRITE);
            EXPECT_TRUE(h.still_holding()) << "the save waited for the whole hold";
            ASSERT_NE(last_save_outcome(editor.file), nullptr);
            EXPECT_EQ(last_save_outcome(editor.file)->fault, file_fault::held) << "whatever it lets others do";
        }
        EXPECT_TRUE(read_bytes("rida.ini") == old) << "the old file changed";
        EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});
    }
}

TEST_F(file_windows, other_names_of_the_file_go_on_seeing_it) {
    write_bytes("rida.ini", patterned_image());
    if (!CreateHardLinkW(L"other.ini", L"rida.ini", nullptr)) GTEST_SKIP() << "no hard links here";
    EXPECT_EQ(save_typing("1", SAVED), SAVED);
    EXPECT_EQ(read_bytes("rida.ini"), tables_image());
    EXPECT_EQ(read_bytes("other.ini"), tables_image());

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
    EXPECT_EQ(read_bytes("real/data.ini"), tables_image());
    EXPECT_EQ(names_in("real"), std::set<std::string>{"data.ini"});
}

// A file past MAX_PATH characters is reached through the \\?\ form of its full path.
TEST_F(file_windows, a_path_past_max_path_is_read_and_saved) {
    EXPECT_EQ(wide_path("rida.ini"), L"rida.ini");
    wchar_t here[MAX_PATH];
    const std::wstring root = L"\\\\?\\" + std::wstring(here, GetCurrentDirectoryW(MAX_PATH, here));
    const std::string folder(120, 'a');
    std::wstring long_folder = root;
    std::string name;
    for (int depth = 0; depth < 3; ++depth) {
        long_folder += L"\\" + std::wstring(folder.begin(), folder.end());
        ASSERT_TRUE(CreateDirectoryW(long_folder.c_str(), nullptr));
        name += folder + "\\";
    }
    name += "データ.ini";
    EXPECT_EQ(wide_path(name.c_str()), long_folder + L"\\データ.ini");

    EXPECT_FALSE(file_exists(name.c_str()));
    EXPECT_EQ(write_file(name.c_str(), tables_image()).result, file_result::done);
    EXPECT_TRUE(file_exists(name.c_str()));
    EXPECT_EQ(write_file(name.c_str(), patterned_image()).result, file_result::done);
    std::string contents;
    EXPECT_TRUE(read_file(name.c_str(), contents, IMAGE_SIZE));
    EXPECT_TRUE(contents == patterned_image());

    // std::filesystem cannot remove what it cannot name.
    EXPECT_TRUE(DeleteFileW(wide_path(name.c_str()).c_str()));
    EXPECT_TRUE(DeleteFileW((wide_path(name.c_str()) + L"~").c_str()));  // the backup of the second save
    for (int depth = 0; depth < 3; ++depth) {
        EXPECT_TRUE(RemoveDirectoryW(long_folder.c_str()));
        long_folder.resize(long_folder.find_last_of(L'\\'));
    }
}

// What Ctrl-C, closing the window or a crash in the middle of a save calls:
// the new file goes, the old one stays whole; with no save under way, nothing.
TEST_F(file_windows, an_unfinished_save_leaves_no_new_file_behind) {
    write_bytes("rida.ini", patterned_image());
    static std::set<std::string> during, after;
    windows_file_ops.flush = [](HANDLE file) {
        during = names_in(".");
        remove_unfinished_file();
        after = names_in(".");
        return FlushFileBuffers(file);
    };
    EXPECT_EQ(save_typing("1", CANNOT_WRITE), CANNOT_WRITE);
    EXPECT_EQ(during.size(), 2u);
    EXPECT_EQ(after, std::set<std::string>{"rida.ini"});
    EXPECT_EQ(read_bytes("rida.ini"), patterned_image());

    windows_file_ops = saved_calls;
    EXPECT_EQ(save_typing("1", SAVED), SAVED);
    remove_unfinished_file();
    EXPECT_EQ(read_bytes("rida.ini"), tables_image());
    EXPECT_EQ(names_in("."), (std::set<std::string>{"rida.ini", "rida.ini~"}));
}

// A symbolic link's reparse data (a junction's, without the flags), holding
// the target under its print name or only under the name it substitutes.
std::vector<BYTE> link_data(ULONG tag, std::wstring_view target, bool printed) {
    const USHORT bytes = static_cast<USHORT>(target.size() * sizeof(wchar_t));
    const std::vector<USHORT> names = {0, printed ? USHORT(0) : bytes, 0, printed ? bytes : USHORT(0)};
    std::vector<BYTE> data(sizeof(ULONG) + 2 * sizeof(USHORT));
    std::memcpy(data.data(), &tag, sizeof tag);
    const auto append = [&](const void* from, std::size_t size) {
        const BYTE* b = static_cast<const BYTE*>(from);
        data.insert(data.end(), b, b + size);
    };
    append(names.data(), names.size() * sizeof(USHORT));
    if (tag == IO_REPARSE_TAG_SYMLINK) {
        const ULONG relative = 1;
        append(&relative, sizeof relative);
    }
    append(target.data(), bytes);
    return data;
}

// What is missing on the way to a file: a folder, found in the file system as
// it is; a link's target, through the calls' table, as wine makes no dangling
// links of Windows' own (it shows a Unix one as nothing at all).
TEST_F(file_windows, what_is_missing_on_the_way_is_named) {
    fs::create_directory("a");
    static std::vector<BYTE> reparse;
    static DWORD unreached;
    const struct {
        const char* name;
        std::vector<BYTE> link;  // of "dang", where it stands for a link
        DWORD unreached;         // what opening "dang" with its links followed gives
        const char* reason;
    } cases[] = {
        {"nosuchdir\\rida.ini", {}, 0, "no such file; the folder \"nosuchdir\" is missing"},
        {"a\\b\\c\\rida.ini", {}, 0, "no such file; the folder \"a\\b\" is missing"},
        {"a/b/rida.ini", {}, 0, "no such file; the folder \"a/b\" is missing"},
        {"a\\rida.ini", {}, 0, "no such file"},
        {"dang", link_data(IO_REPARSE_TAG_SYMLINK, L"nowhere", true), ERROR_FILE_NOT_FOUND,
         "no such file; the link's target \"nowhere\" is missing"},
        {"dang\\rida.ini", link_data(IO_REPARSE_TAG_MOUNT_POINT, L"C:\\gone", true), ERROR_PATH_NOT_FOUND,
         "no such file; the link's target \"C:\\gone\" is missing"},
        {"dang", link_data(IO_REPARSE_TAG_SYMLINK, L"C:\\\x1b[2J", false), ERROR_FILE_NOT_FOUND,
         "no such file; the link's target \"C:\\\\x1b[2J\" is missing"},
        // The link reaches its target now: made meanwhile, so the plain words.
        {"dang", link_data(IO_REPARSE_TAG_SYMLINK, L"nowhere", true), 0, "no such file"},
        // A link that reaches its folder is walked through, to what is missing after it.
        {"dang\\b\\rida.ini", link_data(IO_REPARSE_TAG_SYMLINK, L"a", true), 0,
         "no such file; the folder \"dang\\b\" is missing"},
        {"dang", link_data(IO_REPARSE_TAG_SYMLINK, L"nowhere", true), ERROR_ACCESS_DENIED, "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reparse = c.link;
        unreached = c.unreached;
        if (!c.link.empty()) {
            windows_file_ops.attributes = [](const wchar_t* path) -> DWORD {
                const std::wstring_view name(path);
                if (name == L"dang" || name.ends_with(L"\\dang")) return FILE_ATTRIBUTE_REPARSE_POINT;
                return GetFileAttributesW(path);
            };
            windows_file_ops.reach = [](const wchar_t*) { return unreached; };
            windows_file_ops.reparse_data = [](const wchar_t*, void* data, DWORD size, DWORD* returned) -> DWORD {
                if (reparse.size() > size) return ERROR_MORE_DATA;
                std::memcpy(data, reparse.data(), reparse.size());
                *returned = static_cast<DWORD>(reparse.size());
                return 0;
            };
        }
        EXPECT_EQ(error_line(cannot_read(c.name, ENOENT)), std::string(c.name) + ": " + c.reason + "\n");
        windows_file_ops = saved_calls;
    }
}

}  // namespace

// Each fault of a read or a save, made through the file system calls' table,
// is said in the same words wherever the user meets it: on the table screen,
// before it (the file named on the command line), and by every text command
// that reads or writes the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_backend.h"
#include "data/data_file.h"
#include "data/file_outcome.h"
#include "data/linux/file_calls.h"
#include "data/table_origin.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "editor/command_io.h"
#include "editor/emergency_copy.h"
#include "editor/table_screen.h"
#include "editor/text_commands.h"
#include "linux/forked_child.h"
#include "screen_text.h"
#include "text/cp932.h"
#include "text/messages.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int MESSAGE_ROW = 23, STATUS_ROW = 24;

int fails_with(int error) {
    errno = error;
    return -1;
}

bool opens_data_file(const char* name, int flags, int access) {
    return (flags & O_ACCMODE) == access && std::strcmp(name, "rida.ini") == 0;
}

// The calls as they are, put back after each case.
class FileOutcome : public testing::Test {
protected:
    work_dir dir{"zerariri-outcome"};
    file_calls saved_calls = file_ops;
    void SetUp() override { set_default_tables(); }
    void TearDown() override {
        file_ops = saved_calls;
        set_default_tables();
    }

    // The table screen on the built-in table with these keys typed.
    scripted_backend screen(std::string_view typed) {
        scripted_backend keys{25};
        keys.type(typed).mark("done");
        console_open(keys);
        editor_state editor;
        run_table_screen(editor);
        console_close();
        return keys;
    }
};

struct read_case {
    const char* what;
    void (*make)();
    const char* said;    // on the screen, and on standard output before it (UTF-8)
    const char* reason;  // after the file's name, on standard error and the message row
    bool imported;       // whether --import reads the file rather than starting a new one
};

const read_case read_cases[] = {
    {"missing", [] {}, "rida.iniを読めません", "no such file", false},
    {"a folder", [] { fs::create_directory("rida.ini"); }, "rida.iniを読めません", "not a regular file", true},
    {"no permission",
     [] {
         file_ops.openat = [](int d, const char* n, int f, mode_t m) {
             return opens_data_file(n, f, O_RDONLY) ? fails_with(EACCES) : ::openat(d, n, f, m);
         };
     },
     "rida.iniを読めません", "no permission", true},
    {"an I/O error",
     [] {
         file_ops.openat = [](int d, const char* n, int f, mode_t m) {
             return opens_data_file(n, f, O_RDONLY) ? fails_with(EIO) : ::openat(d, n, f, m);
         };
     },
     "rida.iniを読めません", "I/O error", true},
    {"too short", [] { write_bytes("rida.ini", patterned_image(100)); }, "ファイルを読めません。",
     "100 bytes, fewer than 1856", true},
    {"a dangling link",
     [] {
         fs::remove("rida.ini");
         fs::create_symlink("x", "rida.ini");
     },
     "rida.iniを読めません", "no such file; the link's target \"x\" is missing", false},
};

// What each command says of the file that cannot be read, run as the program
// runs it, in a child where the fault was made.
child_result command(const read_case& c, int (*run)(int, char**), std::vector<const char*> args) {
    return run_child([&]() -> int {
        c.make();
        return run(static_cast<int>(args.size()), const_cast<char**>(args.data()));
    });
}

TEST_F(FileOutcome, AFileThatCannotBeReadIsSaidOneWayEverywhere) {
    for (const read_case& c : read_cases) {
        SCOPED_TRACE(c.what);
        for (const fs::directory_entry& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        write_bytes("one.csv", "国番号,金\n1,500\n");
        const std::string line = std::string("rida.ini: ") + c.reason + "\n";

        // Before the table screen: standard output as it always said it, then the line.
        const child_result start = run_child([&] {
            c.make();
            table_file file;
            return refuse_load(load_data(file));
        });
        EXPECT_EQ(start.status, 1);
        EXPECT_EQ(start.out, std::string(c.said) + "\n");
        EXPECT_EQ(start.err, line);

        // The l key: the same words and the line, on the message row.
        c.make();
        const scripted_backend keys = screen("l");
        file_ops = saved_calls;
        std::string row = cp932(std::string(c.said) + " rida.ini: " + c.reason);
        row.resize(SCREEN_COLS, ' ');
        EXPECT_EQ(row_utf8(keys.at("done"), MESSAGE_ROW), utf8(row));

        // The text commands: the line on standard error; --check finds a short
        // file a problem of the file, and says so on standard output.
        const bool found_short = std::string_view(c.what) == "too short";
        const child_result exported = command(c, run_export, {"rida.ini"});
        const child_result checked = command(c, run_check, {"rida.ini"});
        EXPECT_EQ(exported.err, line);
        EXPECT_EQ(exported.status, 1);
        EXPECT_EQ(checked.out + checked.err, line);
        EXPECT_EQ(checked.status, found_short ? 1 : 2);
        if (c.imported) {
            const child_result imported = command(c, run_import, {"one.csv", "rida.ini"});
            EXPECT_EQ(imported.err, line);
            EXPECT_EQ(imported.status, 1);
        }
    }
}

struct write_case {
    const char* what;
    void (*make)();
    const std::string* message;  // on the message row (UTF-8), its blanks and all
    const char* status;          // on the status line, after the state
    const char* error;           // of --import on standard error, after "zerariri: rida.ini: "
    int import_status;
};

void writes_refused(int error) {
    static int refused;
    refused = error;
    file_ops.openat = [](int d, const char* n, int f, mode_t m) {
        return opens_data_file(n, f, O_WRONLY) ? fails_with(refused) : ::openat(d, n, f, m);
    };
}

bool is_directory(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

const write_case write_cases[] = {
    {"no permission", [] { writes_refused(EACCES); }, &CANNOT_OPEN, "保存失敗:書込権限なし",
     "cannot be opened for writing (no permission); it was left as it was", 1},
    {"read-only", [] { writes_refused(EROFS); }, &CANNOT_OPEN, "保存失敗:読取専用",
     "cannot be opened for writing (read-only); it was left as it was", 1},
    {"disk full", [] { file_ops.write = [](int, const void*, std::size_t) -> ssize_t { return fails_with(ENOSPC); }; },
     &CANNOT_WRITE, "保存失敗:ディスク満杯", "could not be saved (disk full); a step of the writing failed", 1},
    {"another save holds the folder",
     [] {
         file_ops.flock = [](int, int) { return fails_with(EWOULDBLOCK); };
         file_ops.pause = [](unsigned) {};
     },
     &CANNOT_WRITE, "保存失敗:他の保存中",
     "could not be saved (another save is under way); a step of the writing failed", 1},
    {"an I/O error", [] { file_ops.fsync = [](int fd) { return is_directory(fd) ? ::fsync(fd) : fails_with(EIO); }; },
     &CANNOT_WRITE, "保存失敗:入出力エラー", "could not be saved (I/O error); a step of the writing failed", 1},
    {"the folder not synced",
     [] { file_ops.fsync = [](int fd) { return is_directory(fd) ? fails_with(EIO) : ::fsync(fd); }; }, &NOT_SYNCED,
     "同期失敗:入出力エラー",
     "holds the new data, but its folder could not be synced (I/O error): a crash may still lose the change", 3},
};

// What a failed save found missing follows its words on the message row,
// in each language, where the row has room for it; else the words alone.
TEST_F(FileOutcome, TheMessageRowNamesWhatIsMissingWhereItFits) {
    const std::string long_target = std::string(50, 'f') + "/rida.ini";
    const struct {
        std::string target;
        int language;
        std::string message;  // UTF-8, from the row's start
    } cases[] = {
        {"x/rida.ini", 0, "セーブできません。 ファイルなし(リンク先x/rida.iniなし)　"},
        {"x/rida.ini", english(), "Cannot save. no such file (no link target x/rida.ini)　"},
        {long_target, 0, CANNOT_OPEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        for (const fs::directory_entry& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        fs::create_symlink(c.target, "rida.ini");
        use_message_language(c.language);
        const scripted_backend keys = screen("s");
        use_message_language(0);
        ASSERT_EQ(keys.shown_at_sleeps.size(), 1u) << "the outcome held in sight";
        const std::string message = row_utf8(keys.shown_at_sleeps[0], MESSAGE_ROW);
        EXPECT_TRUE(message.starts_with(c.message)) << message;
        EXPECT_FALSE(fs::exists("x")) << "nothing made on the way";
    }
}

TEST_F(FileOutcome, ASaveThatFailsIsSaidOneWayEverywhere) {
    for (const write_case& c : write_cases) {
        SCOPED_TRACE(c.what);
        for (const fs::directory_entry& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        write_bytes("rida.ini", tables_image());  // the built-in table: the usual question
        write_bytes("one.csv", "国番号,金\n1,500\n");

        // s on the table screen, over the file, which the user replaces.
        c.make();
        const scripted_backend keys = screen("s1");
        file_ops = saved_calls;
        ASSERT_EQ(keys.shown_at_sleeps.size(), 1u) << "the outcome held in sight";
        const screen_model& held = keys.shown_at_sleeps[0];
        // The message as the screen has always written it, over the question, and no more.
        std::string message = cp932(*c.message);
        message.resize(SCREEN_COLS, ' ');
        EXPECT_EQ(row_utf8(held, MESSAGE_ROW), utf8(message));
        EXPECT_NE(row_utf8(held, STATUS_ROW).find(std::string(" ") + c.status + " "), std::string::npos)
            << row_utf8(held, STATUS_ROW);

        const child_result imported = run_child([&] {
            c.make();
            const char* args[] = {"one.csv", "rida.ini"};
            return run_import(2, const_cast<char**>(args));
        });
        EXPECT_EQ(imported.err, std::string("zerariri: rida.ini: ") + c.error + "\n");
        EXPECT_EQ(imported.status, c.import_status);
    }
}

// Each fault the system can give is one reason, in the same words whether a
// read, a save or the emergency copy meets it.
TEST_F(FileOutcome, EachFaultHasOneWordingForReadSaveAndCopy) {
    static int error;
    const struct {
        int error;
        const char* words;
        const char* saved_to;      // where the save meets it: the data file refused, or a missing way to it
        const char* missing = "";  // what the save found missing on its way
    } faults[] = {
        {ENOENT, "no such file", "missing/rida.ini", "; the folder \"missing\" is missing"},
        {ENOTDIR, "no such file", "rida.ini"},
        {EACCES, "no permission", "rida.ini"},
        {EPERM, "no permission", "rida.ini"},
        {EROFS, "read-only", "rida.ini"},
        {ENOSPC, "disk full", "rida.ini"},
        {EDQUOT, "disk quota exceeded", "rida.ini"},
        {EIO, "I/O error", "rida.ini"},
        {EMFILE, "too many open files", "rida.ini"},
        {ENAMETOOLONG, "the name is too long", "rida.ini"},
        {ELOOP, "too many links", "rida.ini"},
    };
    write_bytes("one.csv", "国番号,金\n1,500\n");
    for (const auto& f : faults) {
        SCOPED_TRACE(f.words);
        write_bytes("rida.ini", patterned_image());
        error = f.error;
        const auto fail_opening = [](int access) {
            static int refused;
            refused = access;
            file_ops.openat = [](int d, const char* n, int flags, mode_t m) {
                return opens_data_file(n, flags, refused) ? fails_with(error) : ::openat(d, n, flags, m);
            };
        };
        const child_result read = run_child([&] {
            fail_opening(O_RDONLY);
            const char* args[] = {"rida.ini"};
            return run_export(1, const_cast<char**>(args));
        });
        // A file there that the read found missing (gone meanwhile, or made again
        // since) has no missing part to name: the plain words.
        EXPECT_EQ(read.err, std::string("rida.ini: ") + f.words + "\n");
        const child_result saved = run_child([&] {
            fail_opening(O_WRONLY);
            const char* args[] = {"one.csv", f.saved_to};
            return run_import(2, const_cast<char**>(args));
        });
        EXPECT_NE(saved.err.find(std::string(f.saved_to) + ": "), std::string::npos) << saved.err;
        EXPECT_NE(saved.err.find(std::string(" (") + f.words + f.missing + ")"), std::string::npos) << saved.err;
        const child_result copied = run_child([&] {
            for (const char* folder : {"home", "tmp"}) fs::create_directory(folder);
            setenv("HOME", "home", 1);
            setenv("TMPDIR", "tmp", 1);
            set_default_tables();
            const table_file file;
            prepare_emergency_copy(file);
            province_table[0].gold = 500;
            file_ops.openat = [](int, const char*, int, mode_t) { return fails_with(error); };
            const std::string_view note = write_emergency_copy();
            return std::fwrite(note.data(), 1, note.size(), stderr) == note.size() ? 0 : 1;
        });
        const std::string said = std::string(": ") + f.words;
        EXPECT_TRUE(copied.err.starts_with("zerariri: the unsaved changes are lost: rida.ini.save" + said + "; "))
            << copied.err;
        EXPECT_TRUE(copied.err.ends_with(said + "\n")) << copied.err;
    }
}

}  // namespace

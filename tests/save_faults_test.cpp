// The save's faults, step by step: one table of cases that every system's
// test build runs against its own table of calls (save_fault_seam.h). A case
// that cannot happen on a system says why, and is skipped there, not dropped.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "console/scripted_backend.h"
#include "data/data_file.h"
#include "data/file_write.h"
#include "data/table_origin.h"
#include "data/tables.h"
#include "data/temp_name_taking.h"
#include "data_file_helpers.h"
#include "save_fault_seam.h"
#include "work_dir.h"

namespace {

step_fault armed_faults[static_cast<int>(save_step::count)];

void disarm_steps() {
    for (step_fault& fault : armed_faults) fault = {};
}

// What must hold of the old file after a save.
enum class afterwards {
    kept,       // untouched, the same file
    replaced,   // a new file with the new data under the name
    rewritten,  // the same file, holding the new data
    any,        // rewritten in place and failed: it may be partial
};

struct save_fault_case {
    const char* what;
    step_fault faults[2];
    bool in_place;  // the file is to be written in place (a second name, or a folder that takes no new file)
    const std::string& message;
    afterwards file;
    file_fault reported;  // as the status line and --import word it
    bool backup = false;  // the old file is kept as rida.ini~, where the system keeps one
    unsigned systems = EVERY_SYSTEM;
    const char* elsewhere = "";  // why the case cannot happen on the other systems
};

// The built-in tables with an edit: what a save leaves on the status line
// stands only while these tables do, and so goes with the test.
void set_tables_edited() {
    set_default_tables();
    province_table[0].gold = 7;
}

// A case as GoogleTest and ctest show it: by what it does.
void PrintTo(const save_fault_case& c, std::ostream* out) { *out << c.what; }

constexpr const char* ONLY_LINUX_COPIES_ATTRIBUTES = "only Linux copies attributes to the new file";
constexpr const char* ONLY_LINUX_LOCKS = "only on Linux do saves of several programs take turns";
constexpr const char* ONLY_LINUX_MAKES_UNNAMED = "only Linux makes files without a name";
constexpr const char* ONLY_LINUX_LOOKS_UP = "only Linux looks a file up through its table of calls";
constexpr const char* THE_PAGE_OPENS_NO_OLD_FILE = "the page opens the old file only to write it in place";
constexpr const char* NOTHING_TO_SYNC = "the page's file system is in memory, and Windows writes its move through";
constexpr const char* ONLY_THE_PAGE_DELIVERS = "only the page hands the bytes on";
constexpr const char* A_HOLD_IS_NO_REFUSAL = "Windows takes a refused move for another program's hold";

constexpr step_fault fails(save_step step, int error, int times = -1) { return {step, error, times}; }

const save_fault_case cases[] = {
    // A transient fault copying an attribute or the ACL is tried again; where
    // it persists the save fails and leaves the old file, never rewrites it.
    {"an attribute: an I/O error every time",
     {fails(save_step::attributes, EIO)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::io_error,
     false,
     LINUX,
     ONLY_LINUX_COPIES_ATTRIBUTES},
    {"an attribute: no space every time",
     {fails(save_step::attributes, ENOSPC)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::disk_full,
     false,
     LINUX,
     ONLY_LINUX_COPIES_ATTRIBUTES},
    {"an attribute: interrupted every time",
     {fails(save_step::attributes, EINTR)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::other,
     false,
     LINUX,
     ONLY_LINUX_COPIES_ATTRIBUTES},
    {"an attribute: interrupted once",
     {fails(save_step::attributes, EINTR, 1)},
     false,
     SAVED,
     afterwards::replaced,
     file_fault::none,
     true,
     LINUX,
     ONLY_LINUX_COPIES_ATTRIBUTES},
    {"an attribute: an I/O error twice",
     {fails(save_step::attributes, EIO, 2)},
     false,
     SAVED,
     afterwards::replaced,
     file_fault::none,
     true,
     LINUX,
     ONLY_LINUX_COPIES_ATTRIBUTES},
    // One that cannot be given to a new file at all keeps the old file, written in place.
    {"an attribute the user may not set",
     {fails(save_step::attributes, EPERM)},
     false,
     SAVED,
     afterwards::rewritten,
     file_fault::none,
     false,
     LINUX,
     ONLY_LINUX_COPIES_ATTRIBUTES},
    {"attributes the file system keeps none of",
     {fails(save_step::attributes, EOPNOTSUPP)},
     false,
     SAVED,
     afterwards::rewritten,
     file_fault::none,
     false,
     LINUX,
     ONLY_LINUX_COPIES_ATTRIBUTES},
    // A network file system may keep no locks: the save goes ahead without.
    {"the folder takes no lock",
     {fails(save_step::lock_folder, ENOLCK), fails(save_step::lock_file, ENOLCK)},
     false,
     SAVED,
     afterwards::replaced,
     file_fault::none,
     true,
     LINUX,
     ONLY_LINUX_LOCKS},
    // Where only the folder takes none, saves take turns on the file: one that
    // holds it for seconds keeps this one from going ahead unlocked.
    {"the folder takes no lock, and another save holds the file",
     {fails(save_step::lock_folder, ENOLCK), fails(save_step::lock_file, EWOULDBLOCK)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::busy,
     false,
     LINUX,
     ONLY_LINUX_LOCKS},
    // Another save keeps the lock for seconds, stopped or hung: this one gives up, touching nothing.
    {"another save holds the folder",
     {fails(save_step::lock_folder, EWOULDBLOCK)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::busy,
     false,
     LINUX,
     ONLY_LINUX_LOCKS},
    {"the file cannot be opened for writing",
     {fails(save_step::open_old, EROFS)},
     false,
     CANNOT_OPEN,
     afterwards::kept,
     file_fault::read_only,
     false,
     LINUX | WINDOWS,
     THE_PAGE_OPENS_NO_OLD_FILE},
    {"the disk is full",
     {fails(save_step::write, ENOSPC)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::disk_full},
    {"writes come short, then the disk is full",
     {fails(save_step::write_short, ENOSPC)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::disk_full},
    // A write that takes nothing would go on for ever, or leave a short file.
    {"writes take nothing",
     {fails(save_step::write_nothing, 0)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::disk_full},
    {"writes come short but all arrive",
     {fails(save_step::write_short, 0)},
     false,
     SAVED,
     afterwards::replaced,
     file_fault::none,
     true},
    {"the new file cannot be synced",
     {fails(save_step::flush, EIO)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::io_error,
     false,
     LINUX | WINDOWS,
     NOTHING_TO_SYNC},
    {"the new file cannot be closed",
     {fails(save_step::close, EIO)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::io_error},
    {"the new file cannot be given a name",
     {fails(save_step::name_new, EIO)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::io_error,
     false,
     LINUX,
     ONLY_LINUX_MAKES_UNNAMED},
    {"the rename fails",
     {fails(save_step::put_in_place, EIO)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::io_error},
    // The old file was opened for writing just before: another program holds it.
    {"the move is refused",
     {fails(save_step::put_in_place, EACCES)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::held,
     false,
     WINDOWS,
     "a refused rename sends the save in place"},
    {"the rename is refused",
     {fails(save_step::put_in_place, EACCES)},
     false,
     SAVED,
     afterwards::rewritten,
     file_fault::none,
     false,
     LINUX | WEB,
     A_HOLD_IS_NO_REFUSAL},
    // The rename has happened; that it will outlast a crash is not known.
    {"the directory cannot be synced",
     {fails(save_step::sync_folder, EIO)},
     false,
     NOT_SYNCED,
     afterwards::replaced,
     file_fault::io_error,
     true,
     LINUX,
     NOTHING_TO_SYNC},
    // Only a folder that refuses a new file makes the file be rewritten in place.
    {"the folder takes no new file",
     {fails(save_step::make_new, EACCES)},
     false,
     SAVED,
     afterwards::rewritten,
     file_fault::none},
    {"no space for a new file",
     {fails(save_step::make_new, ENOSPC)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::disk_full},
    {"an I/O error making the new file",
     {fails(save_step::make_new, EIO)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::io_error},
    {"too many open files",
     {fails(save_step::make_new, EMFILE)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::too_many_open_files},
    {"too many open files to look the file up",
     {fails(save_step::look_up, EMFILE)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::too_many_open_files,
     false,
     LINUX,
     ONLY_LINUX_LOOKS_UP},
    {"too many open files in the system",
     {fails(save_step::open_name, ENFILE)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::too_many_open_files,
     false,
     LINUX,
     ONLY_LINUX_LOOKS_UP},
    {"no files without a name",
     {fails(save_step::make_unnamed, EOPNOTSUPP)},
     false,
     SAVED,
     afterwards::replaced,
     file_fault::none,
     true,
     LINUX,
     ONLY_LINUX_MAKES_UNNAMED},
    {"no files without a name, and the disk is full",
     {fails(save_step::make_unnamed, EOPNOTSUPP), fails(save_step::write, ENOSPC)},
     false,
     CANNOT_WRITE,
     afterwards::kept,
     file_fault::disk_full,
     false,
     LINUX,
     ONLY_LINUX_MAKES_UNNAMED},
    {"the name is busy, as a file mounted over another is",
     {fails(save_step::put_in_place, EBUSY)},
     false,
     SAVED,
     afterwards::rewritten,
     file_fault::none,
     false,
     LINUX | WEB,
     A_HOLD_IS_NO_REFUSAL},
    {"the page refuses the file",
     {fails(save_step::deliver, EACCES)},
     false,
     CANNOT_OPEN,
     afterwards::kept,
     file_fault::no_permission,
     false,
     WEB,
     ONLY_THE_PAGE_DELIVERS},
    {"in place: the disk is full",
     {fails(save_step::write, ENOSPC)},
     true,
     CANNOT_WRITE,
     afterwards::any,
     file_fault::disk_full},
    {"in place: the file cannot be cut to size",
     {fails(save_step::cut, EIO)},
     true,
     CANNOT_WRITE,
     afterwards::any,
     file_fault::io_error},
    {"in place: the file cannot be synced",
     {fails(save_step::flush, EIO)},
     true,
     CANNOT_WRITE,
     afterwards::any,
     file_fault::io_error,
     false,
     LINUX | WINDOWS,
     NOTHING_TO_SYNC},
    {"in place: the file cannot be closed",
     {fails(save_step::close, EIO)},
     true,
     CANNOT_WRITE,
     afterwards::any,
     file_fault::io_error},
};

class save_faults : public testing::TestWithParam<save_fault_case> {
protected:
    void SetUp() override {
        disarm_steps();
        keep_calls();
        set_tables_edited();
    }
    void TearDown() override { restore_calls(); }

    work_dir dir{"zerariri-faults"};
    editor_state editor;  // the built-in scenario, as the program starts
};

TEST_P(save_faults, each_failing_step_is_reported_and_leaves_no_stray_file) {
    const save_fault_case& c = GetParam();
    if ((c.systems & THIS_SYSTEM.system) == 0) GTEST_SKIP() << c.elsewhere;
    const std::string old = patterned_image();
    write_bytes("rida.ini", old);
    std::set<std::string> names = {"rida.ini"};
    if (c.in_place) names.merge(force_in_place());
    const std::uint64_t identity = identity_of("rida.ini");

    for (const step_fault& fault : c.faults) {
        if (fault.step != save_step::count) arm_step(fault);
    }
    scripted_backend keys;
    keys.type("1");
    save_with(keys, editor);
    restore_calls();

    EXPECT_EQ(prompt_start(c.message), c.message);
    ASSERT_NE(last_save_outcome(editor.file), nullptr);
    EXPECT_EQ(last_save_outcome(editor.file)->fault, c.reported);
    const bool backup = c.backup && THIS_SYSTEM.keeps_backups;
    if (backup) names.insert("rida.ini~");
    EXPECT_EQ(names_in("."), names);
    if (backup) {
        EXPECT_EQ(read_bytes("rida.ini~"), old);
    }
    if (c.file != afterwards::any) {
        EXPECT_EQ(read_bytes("rida.ini"), c.file == afterwards::kept ? old : tables_image());
        EXPECT_EQ(identity_of("rida.ini") == identity, c.file != afterwards::replaced) << "the same file";
    }
}

std::string case_name(const testing::TestParamInfo<save_fault_case>& info) {
    std::string name;
    for (const char* at = info.param.what; *at != '\0'; ++at) {
        const bool word = (*at >= 'a' && *at <= 'z') || (*at >= 'A' && *at <= 'Z') || (*at >= '0' && *at <= '9');
        if (word) {
            name += *at;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

INSTANTIATE_TEST_SUITE_P(every_step, save_faults, testing::ValuesIn(cases), case_name);

// Two first saves: where nothing stood under the name and the caller
// compares, the new file takes the name only while it is still free. A file
// another writer made meanwhile is found changed, and stays.
class another_writer : public testing::Test {
protected:
    void SetUp() override {
        disarm_steps();
        keep_calls();
    }
    void TearDown() override { restore_calls(); }

    work_dir dir{"zerariri-meanwhile"};
};

TEST_F(another_writer, a_file_made_meanwhile_is_not_replaced) {
    if (THIS_SYSTEM.system == WEB) GTEST_SKIP() << "only the page writes its file system";
    arm_step({save_step::another_writer_first});
    const file_stamp nothing_seen{};
    const file_outcome outcome = write_file("rida.ini", tables_image(), &nothing_seen);
    restore_calls();
    EXPECT_EQ(outcome.result, file_result::changed);
    EXPECT_EQ(read_bytes("rida.ini"), std::string(IMAGE_SIZE, 't'));
    EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});
}

// Every temporary name that may be tried is tried before a save gives up:
// names planted where the letters would fall send it on to the last of them.
// A hundred, said here again, so that a change to the number is seen.
constexpr std::uint64_t NAMES_TRIED = 100;

class temp_names : public testing::Test {
protected:
    void SetUp() override {
        kept_random = temp_random;
        next = 0;
        temp_random = [] { return next++; };
        set_tables_edited();
    }
    void TearDown() override { temp_random = kept_random; }

    // The names the first count letters give, each taken by an empty file
    // (which no save takes for an abandoned one of its own).
    static void plant(std::uint64_t count) {
        for (std::uint64_t n = 0; n < count; ++n) {
            char name[TEMP_NAME_SIZE];
            make_temp_name(name, "rida.ini", n);
            write_bytes(name, "");
        }
    }

    static inline std::uint64_t next = 0;
    std::uint64_t (*kept_random)() = nullptr;
    work_dir dir{"zerariri-names"};
    editor_state editor;  // the built-in scenario, as the program starts
};

TEST_F(temp_names, a_save_tries_every_name_before_it_gives_up) {
    const std::string old = patterned_image();
    for (const bool every_name_taken : {false, true}) {
        SCOPED_TRACE(every_name_taken ? "every name taken" : "all but the last taken");
        for (const std::string& name : names_in(".")) std::filesystem::remove(name);
        write_bytes("rida.ini", old);
        next = 0;
        const std::uint64_t planted = every_name_taken ? NAMES_TRIED : NAMES_TRIED - 1;
        plant(planted);
        scripted_backend keys;
        keys.type("1");
        save_with(keys, editor);

        const std::string& message = every_name_taken ? CANNOT_WRITE : SAVED;
        EXPECT_EQ(prompt_start(message), message);
        ASSERT_NE(last_save_outcome(editor.file), nullptr);
        EXPECT_EQ(last_save_outcome(editor.file)->fault, every_name_taken ? file_fault::names_taken : file_fault::none);
        EXPECT_EQ(read_bytes("rida.ini"), every_name_taken ? old : tables_image());
        // Every name tried stands only where it was planted: what the save
        // made under the others is gone, or was renamed.
        EXPECT_GE(next, NAMES_TRIED);
        if (every_name_taken) {
            EXPECT_EQ(next, NAMES_TRIED) << "no more names are tried";
        }
        for (std::uint64_t n = 0; n < next; ++n) {
            char name[TEMP_NAME_SIZE];
            make_temp_name(name, "rida.ini", n);
            EXPECT_EQ(std::filesystem::exists(name), n < planted) << name;
        }
        EXPECT_EQ(std::filesystem::exists("rida.ini~"), !every_name_taken && THIS_SYSTEM.keeps_backups);
    }
}

}  // namespace

void arm_step(const step_fault& fault) {
    armed_faults[static_cast<int>(fault.step)] = fault;
    install_step(fault.step);
}

bool armed(save_step step) { return armed_faults[static_cast<int>(step)].step == step; }

int fault_now(save_step step) {
    step_fault& fault = armed_faults[static_cast<int>(step)];
    if (fault.step != step || fault.times == 0) return 0;
    if (fault.times > 0) --fault.times;
    return fault.error;
}

planned_write plan_write(std::size_t size) {
    if (const int error = fault_now(save_step::write)) return {error, 0};
    if (armed(save_step::write_nothing)) return {0, 0};
    if (armed(save_step::write_short)) {
        if (size > 100) return {0, 100};
        if (const int error = fault_now(save_step::write_short)) return {error, 0};
    }
    return {0, size};
}

void another_writer_makes_the_file() {
    if (!std::filesystem::exists("rida.ini")) write_bytes("rida.ini", std::string(IMAGE_SIZE, 't'));
}

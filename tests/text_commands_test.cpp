// --export, --import and --check, run as the real program in a folder of its own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/cp932.h"
#include "data/file_calls.h"
#include "data/scenario_image.h"
#include "data/tables.h"
#include "editor/text_commands.h"
#include "data_file_helpers.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

void put(std::string& image, std::size_t offset, std::string_view bytes) { image.replace(offset, bytes.size(), bytes); }
void put_word(std::string& image, std::size_t offset, int value) {
    put(image, offset, std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)});
}

constexpr std::size_t province_at(int r) { return 90 * r; }
constexpr std::size_t daimyo_at(int r) { return PROVINCE_TABLE_SIZE + 26 * r; }
constexpr std::size_t GOLD = 20, RICE = 22, LINKS = 38, COMBAT = 22;

// The defaults, with what a hand-edited or damaged file may hold: a short name
// with the old one's tail behind its terminator, numbers out of range, names
// of bytes that are no characters, a name with no terminator at all.
std::string crafted_image() {
    set_default_tables();
    std::string image = tables_image();
    put(image, province_at(0), std::string("AB\0", 3));        // 奥羽's second character stays behind
    put_word(image, province_at(1) + GOLD, -5);
    put_word(image, province_at(2) + RICE, 1200);
    put(image, daimyo_at(3), std::string("\x85\x40\x01X\0", 5));
    put(image, province_at(4), "ABCDEFGHIJKLMNOPQRST");
    return image;
}

struct run_result {
    int status;
    std::string out, err;
};

std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// Waits for the child: its exit status, or -1 where a signal ended it.
int exit_status(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the program in the current folder with input on standard input. The
// outputs are small, so reading one after the other cannot stall the child.
// in_child sets the child up further just before the program starts; it may
// end the child with CHILD_SKIPPED where it cannot.
constexpr int CHILD_SKIPPED = 77;
run_result run(std::vector<std::string> args, std::string_view input = "", void (*in_child)() = nullptr) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {-1, "", "no pipe"};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        setenv("LC_ALL", "C.UTF-8", 1);
        if (in_child != nullptr) in_child();
        std::vector<char*> argv{const_cast<char*>(ZERARIRI_BINARY)};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(ZERARIRI_BINARY, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    run_result r{};
    r.out = drain(out[0]);
    r.err = drain(err[0]);
    r.status = exit_status(pid);
    return r;
}

class TextCommands : public testing::Test {
protected:
    work_dir dir{"zerariri-text"};
    void SetUp() override { set_default_tables(); }
};

TEST_F(TextCommands, ExportThenImportLeavesTheFileByteForByte) {
    set_default_tables();
    for (const std::string& image : {tables_image(), crafted_image()}) {
        write_bytes("rida.ini", image);
        const run_result exported = run({"--export"});
        ASSERT_EQ(exported.status, 0) << exported.err;
        EXPECT_EQ(exported.err, "");
        write_bytes("scenario.csv", exported.out);
        const run_result imported = run({"--import", "scenario.csv"});
        EXPECT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(imported.out + imported.err, "");
        EXPECT_EQ(read_bytes("rida.ini"), image);
        EXPECT_EQ(run({"--export", "-"}, image).out, exported.out);  // the same from standard input
    }
}

TEST_F(TextCommands, ExportWritesHeadingsAndCellsAsStored) {
    write_bytes("rida.ini", crafted_image());
    const std::string csv = run({"--export", "rida.ini"}).out;
    const std::string header = "国番号,国名,金,米,町,石高,忠誠,兵力,訓練,大名,政治,戦闘,魅力\n";
    EXPECT_EQ(csv.substr(0, header.size()), header);
    EXPECT_NE(csv.find("\n1,AB,42,52,36,42,48,62,40,伊達 政宗,67,76,60\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n2,岩城,-5,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n3,羽前,38,1200,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",\uFFFD\uFFFDX,83,"), std::string::npos) << csv;  // an unassigned pair, a control byte
    EXPECT_NE(csv.find("\n5,ABCDEFGHIJKLMNOPQRST,"), std::string::npos) << csv;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 17);
}

TEST_F(TextCommands, ASpreadsheetsEditChangesExactlyThoseBytes) {
    const std::string image = crafted_image();
    write_bytes("rida.ini", image);
    // Every field quoted, CRLF, a byte order mark: what spreadsheets write.
    std::string sheet = "\xEF\xBB\xBF";
    std::string csv = run({"--export"}).out;
    for (std::size_t start = 0, end; (end = csv.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = csv.substr(start, end - start);
        if (line.starts_with("8,")) line.replace(0, line.find(',', 2), "8,AB");  // 甲斐信濃 → AB
        if (line.starts_with("12,")) line.replace(line.find("95"), 2, "120");   // 尾張's daimyo's combat
        std::string quoted = "\"";
        for (const char c : line) quoted += c == ',' ? std::string("\",\"") : std::string(1, c);
        sheet += quoted + "\"\r\n";
    }
    write_bytes("sheet.csv", sheet);
    const run_result r = run({"--import", "sheet.csv"});
    EXPECT_EQ(r.status, 0) << r.err;

    std::string expected = image;
    put(expected, province_at(7), std::string("AB\0", 3));  // 斐信濃 and the old terminator stay behind
    put_word(expected, daimyo_at(11) + COMBAT, 120);
    EXPECT_EQ(read_bytes("rida.ini"), expected);

    // A few columns and rows, in any order.
    write_bytes("part.csv", "米,国番号\n7,16\n8,1\n");
    EXPECT_EQ(run({"--import", "part.csv"}).status, 0);
    put_word(expected, province_at(15) + RICE, 7);
    put_word(expected, province_at(0) + RICE, 8);
    EXPECT_EQ(read_bytes("rida.ini"), expected);
}

TEST_F(TextCommands, ImportWithoutAFileStartsFromTheBuiltInScenario) {
    write_bytes("one.csv", "国番号,金\n1,500\n");
    const run_result r = run({"--import", "one.csv", "new.ini"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string expected = tables_image();
    put_word(expected, province_at(0) + GOLD, 500);
    EXPECT_EQ(read_bytes("new.ini"), expected);
    EXPECT_FALSE(fs::exists("rida.ini"));
}

TEST_F(TextCommands, EveryProblemOfABadCsvIsOneLineAndNothingIsWritten) {
    const struct {
        std::string csv, err;
    } cases[] = {
        {"国番号,金額,米\n1,5,6\n", "bad.csv:1: 金額: no such column\n"},
        {"国番号,金,金\n", "bad.csv:1: 金: column given twice\n"},
        {"金\n1\n", "bad.csv:1: 国番号: the header lacks this column\n"},
        {"", "bad.csv:1: 国番号: the header lacks this column\n"},
        {"国番号,金\n0,5\n17,5\nx,5\n,5\n",
         "bad.csv:2: 国番号: not a row number from 1 to 16\nbad.csv:3: 国番号: not a row number from 1 to 16\n"
         "bad.csv:4: 国番号: not a row number from 1 to 16\nbad.csv:5: 国番号: not a row number from 1 to 16\n"},
        {"国番号,金\n2,5\n\"2\",6\n", "bad.csv:3: 国番号: row 2 given again, first on line 2\n"},
        {"国番号,国名,大名\n1,甲斐信濃越,上杉 謙信殿様\n",
         "bad.csv:2: 国名: 10 bytes in Shift_JIS, more than 8\nbad.csv:2: 大名: 13 bytes in Shift_JIS, more than 11\n"},
        {"国番号,国名\n1,\n2,😀\n3,a\tb\n4,\xFF\n",
         "bad.csv:2: 国名: empty\nbad.csv:3: 国名: holds a character that Shift_JIS cannot hold\n"
         "bad.csv:4: 国名: holds a control character\nbad.csv:5: 国名: not UTF-8 text\n"},
        {"国番号,金,米,町,石高\n1,0,1000,abc,4.5\n",
         "bad.csv:2: 金: not from 1 to 999\nbad.csv:2: 米: not from 1 to 999\nbad.csv:2: 町: not a number\n"
         "bad.csv:2: 石高: not a number\n"},
        {"国番号,金\n1,500\n2\n3,\"5\"x\n4,\"5\n",
         "bad.csv:3: 1 field where the header has 2 fields\nbad.csv:4: text after the closing quote of a field\n"
         "bad.csv:5: a quoted field that never ends\n"},
        {"国番号,国名\n1,\"越\n後\"\n2,\uFFFD\n",  // a line end in a name; U+FFFD as export writes for no character
         "bad.csv:2: 国名: holds a control character\nbad.csv:4: 国名: holds a character that Shift_JIS cannot hold\n"},
    };
    const std::string image = crafted_image();
    for (const auto& c : cases) {
        write_bytes("rida.ini", image);
        struct stat before {};
        stat("rida.ini", &before);
        write_bytes("bad.csv", c.csv);
        const run_result r = run({"--import", "bad.csv"});
        EXPECT_EQ(r.status, 1) << c.csv;
        EXPECT_EQ(r.out, "") << c.csv;
        EXPECT_EQ(r.err, c.err) << c.csv;
        struct stat after {};
        stat("rida.ini", &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.csv;  // not even rewritten
        EXPECT_EQ(read_bytes("rida.ini"), image) << c.csv;
    }
}

TEST_F(TextCommands, FilesThatCannotBeReadGiveTheLoadMessages) {
    write_bytes("short.ini", std::string(100, 'x'));
    write_bytes("ok.csv", "国番号\n");
    fs::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);  // refused at once, not waited on
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--export", "missing.ini"}, 1, "missing.iniを読めません\n"},
        {{"--export", "folder"}, 1, "folderを読めません\n"},
        {{"--export", "fifo"}, 1, "fifoを読めません\n"},
        {{"--import", "fifo"}, 1, "zerariri: fifo: cannot be read\n"},
        {{"--check", "fifo"}, 2, "fifoを読めません\n"},
        {{"--export", "short.ini"}, 1, "ファイルを読めません。\n"},
        {{"--export"}, 1, "rida.iniを読めません\n"},
        {{"--import", "ok.csv", "short.ini"}, 1, "ファイルを読めません。\n"},
        {{"--import", "ok.csv", "folder"}, 1, "folderを読めません\n"},
        {{"--import", "missing.csv"}, 1, "zerariri: missing.csv: cannot be read\n"},
        {{"--check", "missing.ini"}, 2, "missing.iniを読めません\n"},
        {{"--import"}, 2, "zerariri: usage: zerariri --import CSV [FILE]\n"},
        {{"--import", "a", "b", "c"}, 2, "zerariri: usage: zerariri --import CSV [FILE]\n"},
        {{"--export", "a", "b"}, 2, "zerariri: usage: zerariri --export [FILE]\n"},
        {{"--check", "a", "b"}, 2, "zerariri: usage: zerariri --check [FILE]\n"},
    };
    for (const auto& c : cases) {
        const run_result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(read_bytes("short.ini"), std::string(100, 'x'));
}

TEST_F(TextCommands, ExportSaysSoWhenItsOutputCannotBeWritten) {
    write_bytes("rida.ini", tables_image());
    const run_result r = run({"--export"}, "", [] {
        const int full = open("/dev/full", O_WRONLY);
        if (full < 0) _exit(CHILD_SKIPPED);
        dup2(full, 1);
    });
    if (r.status == CHILD_SKIPPED) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(r.status, 1);
}

TEST_F(TextCommands, CheckReportsEachFindingAndItsStatus) {
    set_default_tables();
    const std::string defaults = tables_image();
    auto with = [&](std::size_t offset, std::string_view bytes) {
        std::string image = defaults;
        put(image, offset, bytes);
        return image;
    };
    std::string numbers = defaults;
    put_word(numbers, province_at(0) + GOLD, 0);
    put_word(numbers, daimyo_at(15) + COMBAT, 1000);
    const struct {
        const char* name;
        std::string bytes;
        int status;
        std::string out;
    } cases[] = {
        {"defaults", defaults, 0, ""},
        {"one byte more", defaults + "x", 1, "f.ini: more than 1856 bytes; the game and a save ignore the rest\n"},
        {"short", defaults.substr(0, 1855), 1, "f.ini: 1855 bytes, fewer than the 1856 of a data file\n"},
        {"empty", "", 1, "f.ini: 0 bytes, fewer than the 1856 of a data file\n"},
        {"no terminator", with(province_at(0), "ABCDEFGHIJKLMNOPQRST"), 1,
         "f.ini: 国番号 1, 国名: no terminator within its 20 bytes\n"
         "f.ini: 国番号 1, 国名: 20 bytes, more than the 8 cell entry takes\n"},
        {"bytes that are no characters", with(daimyo_at(2), std::string("\x85\x40\x89\0", 4)), 1,
         "f.ini: 国番号 3, 大名: not valid Shift_JIS\n"},
        {"control bytes", with(province_at(3), std::string("A\nB\0", 4)), 1,
         "f.ini: 国番号 4, 国名: holds control bytes\n"},
        {"an empty name", with(daimyo_at(4), std::string(1, '\0')), 1, "f.ini: 国番号 5, 大名: empty\n"},
        {"a long daimyo name", with(daimyo_at(5), std::string("ABCDEFGHIJKL\0", 13)), 1,
         "f.ini: 国番号 6, 大名: 12 bytes, more than the 11 cell entry takes\n"},
        {"numbers", numbers, 1, "f.ini: 国番号 1, 金: 0 is not from 1 to 999\nf.ini: 国番号 16, 戦闘: 1000 is not from 1 to 999\n"},
        {"links that are no provinces", with(province_at(0) + LINKS, std::string("BCZa\x01\0", 6)), 1,
         "f.ini: 国番号 1, links: 'Z' names no province (A to P)\n"
         "f.ini: 国番号 1, links: 'a' names no province (A to P)\n"
         "f.ini: 国番号 1, links: 0x01 names no province (A to P)\n"},
        {"a link to itself", with(province_at(1) + LINKS, std::string("ACDEHIB\0", 8)), 1,
         "f.ini: 国番号 2, links: 'B' links the province to itself\n"},
        {"links without a terminator", with(province_at(15) + LINKS, "MN" + std::string(48, 'M')), 1,
         "f.ini: 国番号 16, links: no terminator within its 50 bytes\n"},
        {"a link not returned is a note", with(province_at(0) + LINKS, std::string("BCP\0", 4)), 0,
         "f.ini: note: 国番号 1, links: lists 'P', which does not list 'A' back\n"},
    };
    for (const auto& c : cases) {
        write_bytes("f.ini", c.bytes);
        const run_result r = run({"--check", "f.ini"});
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        const std::string from_input = std::regex_replace(c.out, std::regex("^f\\.ini:", std::regex::multiline), "-:");
        EXPECT_EQ(run({"--check", "-"}, c.bytes).out, from_input) << c.name;
    }
    EXPECT_EQ(run({"--check"}).status, 2);  // no rida.ini here
}

TEST_F(TextCommands, HelpAndVersionOnStandardOutput) {
    const run_result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("vudaz　データユーティリティ\nUsage : ZERARIRI [/?] [/l]\n")) << help.out;
    for (const char* option : {"\n--export [FILE]", "\n--import CSV [FILE]", "\n--check [FILE]", "\n--help", "\n--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const run_result version = run({"--version", "extra"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("zerariri [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
    EXPECT_EQ(help.err + version.err, "");
}

// Under a file size limit too small for the image, the save fails as any
// failed write does: the old file stays, nothing is left beside it.
TEST_F(TextCommands, ImportPastAFileSizeLimitLeavesTheFileAsItWas) {
    const std::string image = crafted_image();
    write_bytes("rida.ini", image);
    write_bytes("one.csv", "国番号,金\n1,500\n");
    const run_result r = run({"--import", "one.csv"}, "", [] {
        const rlimit limit{1024, 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(CHILD_SKIPPED);
    });
    if (r.status == CHILD_SKIPPED) GTEST_SKIP() << "cannot set a file size limit";
    EXPECT_EQ(r.status, 1) << "-1: killed by a signal";
    EXPECT_EQ(read_bytes("rida.ini"), image);
    EXPECT_EQ(names_in("."), (std::set<std::string>{"one.csv", "rida.ini"}));
}

// Another user's file that this one may read but not write: nothing changes.
TEST_F(TextCommands, ImportLeavesAFileItMayNotWriteAlone) {
    const std::string image = crafted_image();
    write_bytes("rida.ini", image);
    write_bytes("one.csv", "国番号,金\n1,500\n");
    fs::permissions(dir.path(), fs::perms::all);
    const run_result r = run({"--import", "one.csv"}, "", [] {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(CHILD_SKIPPED);
    });
    if (r.status == CHILD_SKIPPED) GTEST_SKIP() << "cannot become an unprivileged user";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zerariri: rida.ini: cannot be opened for writing; it was left as it was\n");
    EXPECT_EQ(read_bytes("rida.ini"), image);
    EXPECT_EQ(names_in("."), (std::set<std::string>{"one.csv", "rida.ini"}));
}

TEST_F(TextCommands, ImportThroughASymbolicLinkWritesItsTarget) {
    write_bytes("target.ini", tables_image());
    fs::create_symlink("target.ini", "rida.ini");
    write_bytes("one.csv", "国番号,金\n1,500\n");
    EXPECT_EQ(run({"--import", "one.csv"}).status, 0);
    EXPECT_TRUE(fs::is_symlink("rida.ini"));
    std::string expected = tables_image();
    put_word(expected, province_at(0) + GOLD, 500);
    EXPECT_EQ(read_bytes("target.ini"), expected);
}

// The import saves as s does: a step of the save that fails leaves the old
// file as it was, with nothing beside it, and says so.
TEST_F(TextCommands, ImportKeepsTheFileItReplacedAsABackup) {
    const std::string image = crafted_image();
    write_bytes("rida.ini", image);
    write_bytes("one.csv", "国番号,金\n1,500\n");
    EXPECT_EQ(run({"--import", "one.csv"}).status, 0);
    EXPECT_EQ(read_bytes("rida.ini~"), image);
    EXPECT_NE(read_bytes("rida.ini"), image);
}

TEST_F(TextCommands, ImportSavesThroughTheSafeSave) {
    const std::string image = crafted_image();
    write_bytes("rida.ini", image);
    write_bytes("one.csv", "国番号,金\n1,500\n");
    const file_calls saved = file_ops;
    file_ops.renameat = [](int, const char*, int, const char*) {
        errno = EIO;
        return -1;
    };
    char a0[] = "one.csv";
    char* args[] = {a0};
    testing::internal::CaptureStderr();
    const int status = run_import(1, args);
    const std::string err = testing::internal::GetCapturedStderr();
    file_ops = saved;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "zerariri: rida.ini: could not be saved; a step of the writing failed\n");
    EXPECT_EQ(read_bytes("rida.ini"), image);
    EXPECT_EQ(names_in("."), (std::set<std::string>{"one.csv", "rida.ini"}));
}

}  // namespace

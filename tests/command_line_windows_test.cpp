// zerariri.exe started as a program, with its output to pipes and no console.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "console/windows/command_line_quote.h"
#include "data/scenario_image.h"
#include "data_file_helpers.h"
#include "editor/scenario_csv.h"
#include "editor/scenario_map.h"
#include "work_dir.h"

namespace {

std::string editor_path() {
    char self[MAX_PATH];
    const DWORD size = GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string path(self, size);
    return path.substr(0, path.find_last_of('\\')) + "\\..\\zerariri.exe";  // beside tests/
}

// Runs the editor with these arguments and this input, without a console of its own.
child_result run_editor(const std::vector<std::string>& args, const std::string& input = "") {
    return run_program(editor_path(), args, input);
}

// Each argument, quoted for a command line, is split back by the system's own
// rules into itself: blanks, quotes, and backslashes before a quote or the end.
TEST(CommandLine, AQuotedArgumentIsSplitBackWhole) {
    for (const std::wstring arg : {L"plain", L"", L"a mod's  rida.ini", L"say \"hi\"", L"C:\\mods\\", L"C:\\my mods\\",
                                   L"back\\\"slash", L"\\\\server\\share", L"tab\there"}) {
        const std::wstring line = L"zerariri.exe " + command_line_quote(arg);
        int count = 0;
        LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(split, nullptr);
        ASSERT_EQ(count, 2) << command_line_quote(arg);
        EXPECT_EQ(std::wstring(split[1]), arg);
        LocalFree(split);
    }
}

TEST(CommandLine, HelpOptionsPrintTheUsageAsUtf8WhereNoConsoleTakesIt) {
    const std::string usage =
        "vudaz　データユーティリティ\r\n"
        "Usage : ZERARIRI [/?] [/l]\r\n"
        "\r\n"
        "/?　この画面\r\n"
        "/l　rida.iniからデータを読み込む\r\n"
        "\r\n";
    for (const std::vector<std::string>& option : {std::vector<std::string>{"/?"}, {"?"}, {"-?"}, {"/?", "/l"}}) {
        const child_result r = run_editor(option);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, usage);
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, TableScreenWithoutAConsoleIsOneLineOnStandardError) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/L"}, {"-L"}, {"/?x"}, {"x", "/?"}}) {
        const child_result r = run_editor(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "zerariri: the table screen needs a console on standard input and output\r\n");
    }
}

// The CSV and a data file on standard input are bytes, whatever they hold
// (CR, LF and Ctrl-Z among them); messages reach a pipe as UTF-8 lines.
TEST(CommandLine, TextCommandsPassTheirBytesUnchanged) {
    const work_dir dir{"zerariri-commands"};
    const std::string image = patterned_image();
    write_bytes("rida.ini", image);
    const std::string csv = image_to_csv(image_from(image));

    for (const auto& [args, input] : {std::pair{std::vector<std::string>{"--export"}, std::string()},
                                      std::pair{std::vector<std::string>{"--export", "-"}, image}}) {
        const child_result r = run_editor(args, input);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out == csv) << "the export differs from the CSV of the file";
        EXPECT_EQ(r.err, "");
    }

    const child_result sheet = run_editor({"--export", "--excel"});
    EXPECT_TRUE(sheet.out == image_to_csv(image_from(image), csv_form::spreadsheet)) << "the spreadsheet form differs";
    const child_result map = run_editor({"--map"});
    EXPECT_TRUE(map.out == scenario_map_dot(image_from(image))) << "the graph differs";

    write_bytes("scenario.csv", csv);
    const child_result imported = run_editor({"--import", "scenario.csv"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, "rida.ini: no cell changed; the file was left as it was\r\n");
    EXPECT_TRUE(read_bytes("rida.ini") == image) << "importing the export changed the file";
    write_bytes("sheet.csv", sheet.out);
    EXPECT_EQ(run_editor({"--import", "sheet.csv"}).status, 0);
    EXPECT_TRUE(read_bytes("rida.ini") == image) << "importing the spreadsheet form changed the file";

    const child_result missing = run_editor({"--check", "missing.ini"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "missing.ini: no such file\r\n");
    // A folder on the way missing: named, for reads and saves alike.
    const child_result no_folder = run_editor({"--check", "no folder\\rida.ini"});
    EXPECT_EQ(no_folder.status, 2);
    EXPECT_EQ(no_folder.err, "no folder\\rida.ini: no such file; the folder \"no folder\" is missing\r\n");
    write_bytes("one.csv", "国番号,金\n1,500\n");
    const child_result no_folder_saved = run_editor({"--import", "one.csv", "a\\b\\rida.ini"});
    EXPECT_EQ(no_folder_saved.status, 1);
    EXPECT_EQ(no_folder_saved.err,
              "zerariri: a\\b\\rida.ini: cannot be opened for writing (no such file; the folder "
              "\"a\" is missing); it was left as it was\r\n");
}

// File names that the ANSI code page cannot hold reach every command whole.
TEST(CommandLine, FileNamesInKanjiReachEveryCommand) {
    const work_dir dir{"zerariri-wide"};
    const std::string image = patterned_image();
    write_bytes(L"新しい.ini", image);
    const std::string csv = image_to_csv(image_from(image));
    write_bytes(L"日本.csv", csv);

    const child_result exported = run_editor({"--export", "新しい.ini"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(exported.out == csv) << "the export differs from the CSV of the file";

    const child_result imported = run_editor({"--import", "日本.csv", "新しい.ini"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_TRUE(read_bytes(L"新しい.ini") == image);

    const child_result checked = run_editor({"--check", "新しい.ini"});
    EXPECT_EQ(checked.status, 1) << checked.err;  // the pattern has numbers out of range
    EXPECT_EQ(checked.out.rfind("新しい.ini: ", 0), 0u) << checked.out;

    const child_result missing = run_editor({"--check", "無い.ini"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "無い.ini: no such file\r\n");
    const child_result no_csv = run_editor({"--import", "無い.csv"});
    EXPECT_EQ(no_csv.err, "無い.csv: no such file\r\n");
}

// A file dropped on the program comes as its whole path alone, and is opened
// as /l FILE opens it: one too short is refused with the load's two lines.
// What names no file is ignored, and the table screen starts as ever.
TEST(CommandLine, AFileGivenAloneIsLoaded) {
    const work_dir dir{"zerariri-dropped"};
    write_bytes(L"短い.ini", std::string(100, 'x'));
    CreateDirectoryW(L"folder", nullptr);
    const std::wstring wide_path = dir.path().wstring() + L"\\短い.ini";
    std::string path(WideCharToMultiByte(CP_UTF8, 0, wide_path.data(), static_cast<int>(wide_path.size()), nullptr, 0,
                                         nullptr, nullptr),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide_path.data(), static_cast<int>(wide_path.size()), path.data(),
                        static_cast<int>(path.size()), nullptr, nullptr);
    const child_result dropped = run_editor({path});
    EXPECT_EQ(dropped.status, 1);
    EXPECT_EQ(dropped.out, "ファイルを読めません。\r\n");
    EXPECT_EQ(dropped.err, path + ": 100 bytes, fewer than 1856\r\n");

    for (const char* other : {"無い.ini", "folder"}) {
        const child_result r = run_editor({other});
        EXPECT_EQ(r.status, 1) << other;
        EXPECT_EQ(r.out, "") << other;
        EXPECT_EQ(r.err, "zerariri: the table screen needs a console on standard input and output\r\n") << other;
    }
    const child_result missing = run_editor({"/l", "無い.ini"});
    EXPECT_EQ(missing.out + missing.err, "無い.iniを読めません\r\n無い.ini: no such file\r\n");
}

}  // namespace

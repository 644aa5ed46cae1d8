// zerariri.exe started as a program, with its output to pipes and no console.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "data/scenario_image.h"
#include "data_file_helpers.h"
#include "editor/scenario_csv.h"
#include "editor/scenario_map.h"
#include "work_dir.h"

namespace {

struct run_result {
    DWORD status;
    std::string out, err;
};

std::wstring editor_path() {
    wchar_t self[MAX_PATH];
    const DWORD size = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, size);
    return path.substr(0, path.find_last_of(L'\\')) + L"\\..\\zerariri.exe";  // beside tests/
}

std::string drain(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    for (DWORD n = 0; ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0;) text.append(buffer, n);
    CloseHandle(pipe);
    return text;
}

// Runs the editor with these arguments and this file as standard input,
// without a console of its own.
run_result run_editor(const std::wstring& args, const wchar_t* input = L"NUL") {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out_read, out_write, err_read, err_write;
    // Large enough for all a child writes: the pipes are read one after the other.
    CreatePipe(&out_read, &out_write, &inherit, 1 << 20);
    CreatePipe(&err_read, &err_write, &inherit, 1 << 20);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    const HANDLE nul = CreateFileW(input, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    std::wstring command = L"\"" + editor_path() + L"\" " + args;
    PROCESS_INFORMATION process{};
    run_result r{~DWORD{0}, {}, {}};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(out_write);
    CloseHandle(err_write);
    CloseHandle(nul);
    EXPECT_TRUE(started) << "cannot start " << std::string(command.begin(), command.end());
    r.out = drain(out_read);
    r.err = drain(err_read);
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &r.status);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    return r;
}

TEST(CommandLine, HelpOptionsPrintTheUsageAsUtf8WhereNoConsoleTakesIt) {
    const std::string usage =
        "vudaz　データユーティリティ\r\n"
        "Usage : ZERARIRI [/?] [/l]\r\n"
        "\r\n"
        "/?　この画面\r\n"
        "/l　rida.iniからデータを読み込む\r\n"
        "\r\n";
    for (const wchar_t* option : {L"/?", L"?", L"-?", L"/? /l"}) {
        const run_result r = run_editor(option);
        EXPECT_EQ(r.status, 0u);
        EXPECT_EQ(r.out, usage);
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, TableScreenWithoutAConsoleIsOneLineOnStandardError) {
    for (const wchar_t* args : {L"", L"/L", L"-L", L"/?x", L"x /?"}) {
        const run_result r = run_editor(args);
        EXPECT_EQ(r.status, 1u);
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

    for (const auto& [args, input] : {std::pair{L"--export", L"NUL"}, std::pair{L"--export -", L"rida.ini"}}) {
        const run_result r = run_editor(args, input);
        EXPECT_EQ(r.status, 0u);
        EXPECT_TRUE(r.out == csv) << "the export differs from the CSV of the file";
        EXPECT_EQ(r.err, "");
    }

    const run_result sheet = run_editor(L"--export --excel", L"NUL");
    EXPECT_TRUE(sheet.out == image_to_csv(image_from(image), csv_form::spreadsheet)) << "the spreadsheet form differs";
    const run_result map = run_editor(L"--map", L"NUL");
    EXPECT_TRUE(map.out == scenario_map_dot(image_from(image))) << "the graph differs";

    write_bytes("scenario.csv", csv);
    const run_result imported = run_editor(L"--import scenario.csv");
    EXPECT_EQ(imported.status, 0u) << imported.err;
    EXPECT_EQ(imported.err, "rida.ini: no cell changed; the file was left as it was\r\n");
    EXPECT_TRUE(read_bytes("rida.ini") == image) << "importing the export changed the file";
    write_bytes("sheet.csv", sheet.out);
    EXPECT_EQ(run_editor(L"--import sheet.csv").status, 0u);
    EXPECT_TRUE(read_bytes("rida.ini") == image) << "importing the spreadsheet form changed the file";

    const run_result missing = run_editor(L"--check missing.ini");
    EXPECT_EQ(missing.status, 2u);
    EXPECT_EQ(missing.err, "missing.ini: no such file\r\n");
}

// File names that the ANSI code page cannot hold reach every command whole.
TEST(CommandLine, FileNamesInKanjiReachEveryCommand) {
    const work_dir dir{"zerariri-wide"};
    const std::string image = patterned_image();
    write_bytes(L"新しい.ini", image);
    const std::string csv = image_to_csv(image_from(image));
    write_bytes(L"日本.csv", csv);

    const run_result exported = run_editor(L"--export \"新しい.ini\"");
    EXPECT_EQ(exported.status, 0u) << exported.err;
    EXPECT_TRUE(exported.out == csv) << "the export differs from the CSV of the file";

    const run_result imported = run_editor(L"--import 日本.csv 新しい.ini");
    EXPECT_EQ(imported.status, 0u) << imported.err;
    EXPECT_TRUE(read_bytes(L"新しい.ini") == image);

    const run_result checked = run_editor(L"--check 新しい.ini");
    EXPECT_EQ(checked.status, 1u) << checked.err;  // the pattern has numbers out of range
    EXPECT_EQ(checked.out.rfind("新しい.ini: ", 0), 0u) << checked.out;

    const run_result missing = run_editor(L"--check 無い.ini");
    EXPECT_EQ(missing.status, 2u);
    EXPECT_EQ(missing.err, "無い.ini: no such file\r\n");
    const run_result no_csv = run_editor(L"--import 無い.csv");
    EXPECT_EQ(no_csv.err, "無い.csv: no such file\r\n");
}

}  // namespace

// zerariri: the data utility of vudaz, an editor for the scenario file "rida.ini".
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/cp932.h"
#include "console/terminal.h"
#include "console/terminal_locale.h"
#include "console/visible_text.h"
#include "data/data_file.h"
#include "data/tables.h"
#include "editor/emergency_copy.h"
#include "editor/table_screen.h"
#include "editor/text_commands.h"
#include "editor/usage.h"

namespace {

constexpr std::initializer_list<const char*> help_options = {"/?", "?", "-?", "-h"};

bool is_one_of(const char* arg, std::initializer_list<const char*> options) {
    for (const char* option : options) {
        if (std::strcmp(arg, option) == 0) return true;
    }
    return false;
}

int print(const std::string& text) {
    print_text(stdout, text);
    return 0;
}

int print_usage(int, char**) { return print(cp932_to_locale(usage_text())); }
int print_help(int, char**) { return print(cp932_to_locale(usage_text() + long_options_text() + keys_text())); }
int print_version(int, char**) { return print(version_text()); }

// First arguments that run something other than the table screen; each gets
// the arguments after it.
// clang-format off
const struct {
    const char* option;
    int (*run)(int count, char** args);
} commands[] = {
    {"/?", print_usage},      {"?", print_usage},       {"-?", print_usage},      {"-h", print_usage},
    {"--help", print_help},   {"--version", print_version},
    {"--export", run_export}, {"--import", run_import}, {"--check", run_check},
    {"--map", run_map},
    {"--merge", run_merge},   {"--diff", run_diff},     {"--textconv", run_textconv},
};
// clang-format on

// A long option that is none of the above is a mistake, not a request for the
// table screen on the built-in scenario.
int refuse_option(const char* option) {
    std::fprintf(stderr, "zerariri: unknown option %s\n", option);
    print_text(stderr, cp932_to_locale(usage_text()));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    set_up_process();
    use_utf8_arguments(argc, argv);
    set_default_tables();
    use_terminal_locale();
    const char* first = argc > 1 ? argv[1] : "";

    for (const auto& command : commands) {
        if (std::strcmp(first, command.option) == 0) return command.run(argc - 2, argv + 2);
    }
    if (std::strncmp(first, "--", 2) == 0) return refuse_option(first);
    if (is_one_of(first, {"/l", "-l"})) {
        // "/l /?" loads rida.ini, as it always did: a help option names no file.
        if (argc > 2 && !is_one_of(argv[2], help_options)) set_data_file_name(argv[2]);
        if (!load_data()) return 1;
    }

    std::string error;
    console_backend* terminal = start_terminal(error);
    if (terminal == nullptr) {
        print_text(stderr, "zerariri: " + visible_text(error) + "\n");  // it may hold TERM's value
        return 1;
    }
    console_open(*terminal);
    on_ending_signal(write_emergency_copy);
    run_table_screen();
    on_ending_signal(nullptr);
    // The end of input leaves without asking: what the table holds is kept beside the file.
    const std::string_view note = console_input_ended() ? write_emergency_copy() : std::string_view{};
    console_close();
    stop_terminal();
    if (note.empty()) return 0;
    std::fwrite(note.data(), 1, note.size(), stderr);
    return 1;
}

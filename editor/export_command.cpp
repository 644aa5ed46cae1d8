#include <cstdio>

#include "console/terminal.h"
#include "data/data_file.h"
#include "editor/command_io.h"
#include "editor/scenario_csv.h"
#include "editor/text_commands.h"

int run_export(int count, char** args) {
    if (count > 1) return usage_error("--export [FILE]");
    if (!load_tables(count == 1 ? args[0] : DATA_FILE_NAME)) return 1;
    const std::string csv = tables_to_csv();
    use_binary(stdout);  // UTF-8 bytes with LF line ends, on every system; a console shows the text
    if (!print_text(stdout, csv) || std::fflush(stdout) != 0) {
        print_text(stderr, "zerariri: cannot write the CSV to standard output\n");
        return 1;
    }
    return 0;
}

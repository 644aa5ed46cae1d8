#include <cstdio>

#include "console/terminal.h"
#include "data/data_file.h"
#include "editor/command_io.h"
#include "editor/scenario_csv.h"
#include "editor/text_commands.h"

int run_export(int count, char** args) {
    if (count > 1) return usage_error("--export [FILE]");
    if (!load_tables(count == 1 ? args[0] : data_file_name())) return 1;
    const std::string csv = tables_to_csv();
    use_binary(stdout);  // UTF-8 bytes with LF line ends, on every system
    if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0) {
        std::fputs("zerariri: cannot write the CSV to standard output\n", stderr);
        return 1;
    }
    return 0;
}

#include <cstdio>

#include "data/data_file.h"
#include "editor/command_io.h"
#include "editor/scenario_csv.h"
#include "editor/text_commands.h"

int run_export(int count, char** args) {
    if (count > 1) return usage_error("--export [FILE]");
    if (!load_tables(count == 1 ? args[0] : DATA_FILE_NAME)) return 1;
    if (!write_to_stdout(tables_to_csv())) {  // UTF-8 bytes with LF line ends
        std::fputs("zerariri: cannot write the CSV to standard output\n", stderr);
        return 1;
    }
    return 0;
}

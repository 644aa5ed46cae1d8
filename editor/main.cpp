// zerariri: the data utility of vudaz, an editor for the scenario file "rida.ini".
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "console/terminal_locale.h"
#include "data/data_file.h"
#include "data/tables.h"
#include "editor/table_screen.h"
#include "editor/usage.h"

namespace {

bool is_one_of(const char* arg, std::initializer_list<const char*> options) {
    for (const char* option : options) {
        if (std::strcmp(arg, option) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    set_default_tables();
    use_terminal_locale();
    const char* first = argc > 1 ? argv[1] : "";

    if (is_one_of(first, {"/?", "?", "-?"})) {
        print_text(usage_text());
        return 0;
    }
    if (is_one_of(first, {"/l", "-l"}) && !load_data()) return 1;

    std::string error;
    console_backend* terminal = start_terminal(error);
    if (terminal == nullptr) {
        std::fprintf(stderr, "zerariri: %s\n", error.c_str());
        return 1;
    }
    console_open(*terminal);
    run_table_screen();
    console_close();
    stop_terminal();
    return 0;
}

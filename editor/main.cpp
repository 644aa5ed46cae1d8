// zerariri: the data utility of vudaz, an editor for the scenario file "rida.ini".
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "data/data_file.h"
#include "data/file_outcome.h"
#include "data/file_write.h"
#include "data/tables.h"
#include "editor/command_io.h"
#include "editor/emergency_copy.h"
#include "editor/exit_status.h"
#include "editor/table_screen.h"
#include "editor/usage.h"
#include "text/cp932.h"
#include "text/message_locale.h"
#include "text/terminal_locale.h"
#include "text/visible_text.h"

namespace {

// A long option that is none of the program's forms is a mistake, not a
// request for the table screen on the built-in scenario. The option is shown
// as typed, but never a control character of it: it may be anything a script
// passed on.
int refuse_option(const char* option) {
    print_text(stderr, "zerariri: unknown option " + visible_text(option) + "\n");
    print_text(stderr, cp932_to_locale(usage_text()));
    return exit_status::usage;
}

// The data file that the command line names, where it names one: FILE of
// "/l FILE" ("/l" alone and "/l /?" name rida.ini), or a file given alone, as
// a file manager's "open with" or a file dropped on the program passes it.
// nullptr for the built-in scenario.
const char* file_to_load(int argc, char** argv) {
    const char* first = argv[1];
    if (form_of(first) != nullptr) return argc > 2 && !asks_for_usage(argv[2]) ? argv[2] : DEFAULT_DATA_FILE_NAME;
    // A word that looks like an option never names a file.
    return first[0] != '-' && names_data_file(first) ? first : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    set_up_process();
    on_ending_signal_cleanup(remove_unfinished_file);  // before any command may save
    use_utf8_arguments(argc, argv);
    set_default_tables();
    use_terminal_locale();
    use_locale_language();
    editor_state editor;  // the table screen's, from the built-in scenario
    if (argc > 1) {
        const char* first = argv[1];
        const program_form* form = form_of(first);
        if (form != nullptr && form->run != nullptr) return form->run(argc - 2, argv + 2);
        if (form == nullptr && std::strncmp(first, "--", 2) == 0) return refuse_option(first);
        if (const char* name = file_to_load(argc, argv)) {
            editor.file.name = name;
            if (const file_outcome loaded = load_data(editor.file); !loaded.ok()) return refuse_load(loaded);
        }
    }

    std::string error;
    console_backend* terminal = start_terminal(error);
    if (terminal == nullptr) {
        print_text(stderr, "zerariri: " + visible_text(error) + "\n");  // it may hold TERM's value
        return exit_status::failed;
    }
    console_open(*terminal);
    prepare_emergency_copy(editor.file);
    on_ending_signal(write_emergency_copy);
    const bool left_unasked = run_table_screen(editor);
    // The end of input leaves without asking: what the table holds is kept, by
    // this copy alone, and the hang-up that often follows waits for it and its line.
    const bool input_ended = console_input_ended();
    if (input_ended) hold_ending_signals();
    on_ending_signal(nullptr);
    const std::string_view note = input_ended ? write_emergency_copy() : std::string_view{};
    console_close();
    stop_terminal();
    if (left_unasked) drop_late_input();
    if (!note.empty()) std::fwrite(note.data(), 1, note.size(), stderr);
    if (input_ended) release_ending_signals();
    return note.empty() ? exit_status::done : exit_status::failed;
}

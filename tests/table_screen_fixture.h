// The table screen run over scripted input, from the built-in scenario. Input
// ends after the script, which leaves the screen.
#pragma once

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/scripted_backend.h"
#include "data/tables.h"
#include "editor/table_screen.h"

class table_screen_test : public testing::Test {
protected:
    scripted_backend backend{25};
    editor_state editor;  // as the last run left it

    void SetUp() override { set_default_tables(); }

    // For a table of cases: the built-in scenario again, a new editor on it,
    // and an empty script.
    void restart() {
        set_default_tables();
        editor = {};
        backend = scripted_backend{25};
    }

    void run(int rows = 25) {
        backend.set_rows(rows);
        console_open(backend);
        run_table_screen(editor);
        console_close();
    }
};

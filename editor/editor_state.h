// The table screen's state: one value, which the program owns and the screen
// hands to what reads or changes it. Nothing of it is global.
#pragma once

#include "editor/table_view.h"

struct editor_state {
    table_view view;
    // Whether the last leave took the Esc alone, asking nothing: what came
    // after it may be the rest of a paste that began with it.
    bool left_unasked = false;
};

#include "editor/kept_copies.h"

// The page's files last only as long as its session, so no emergency copy of
// an earlier one is there to be found: the page keeps the unsaved table in the
// browser's storage and offers it back itself.
found_copy find_kept_copies() { return {}; }
void take_kept_copy() {}
void leave_kept_copy() {}
kept_copy kept_copy_state() { return kept_copy::none; }
const std::string& kept_copy_name() {
    static const std::string none;
    return none;
}
void kept_copy_saved() {}
void forget_kept_copy() {}

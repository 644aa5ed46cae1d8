#include "editor/kept_copies.h"

// The page's files last only as long as its session, so no emergency copy of
// an earlier one is there to be found: the page keeps the unsaved table in the
// browser's storage and offers it back itself.
found_copy find_kept_copies(kept_copy_found&, const table_file&) { return {}; }
void take_kept_copy(kept_copy_found&, undo_history&, table_file&) {}
void leave_kept_copy(kept_copy_found&) {}
void kept_copy_saved(kept_copy_found&) {}
void forget_kept_copy(kept_copy_found&) {}

// A data file that includes a header of the editor, above it: built as the data
// layer's it must not compile, built as the editor's it does.
#include "editor/usage.h"

// A data file that includes a header of the console, beside it: the data never
// draws. Built as the data layer's it must not compile, built as the editor's
// it does.
#include "console/message_row.h"

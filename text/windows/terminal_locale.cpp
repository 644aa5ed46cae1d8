#include "text/terminal_locale.h"

// Text reaches a Windows console as Unicode and anything else as UTF-8: no
// locale has a say in it.
void use_terminal_locale() {}

bool output_is_utf8() { return true; }

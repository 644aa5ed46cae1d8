#pragma once

#include <string>

// One argument as the C runtime of a program started with it splits its
// command line again (CommandLineToArgvW's rules): quoted where it is empty
// or holds a blank or a quote, each quote and the backslashes before it, or
// before the closing quote, escaped.
std::wstring command_line_quote(const std::wstring& arg);

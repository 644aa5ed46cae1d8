// A count and its noun for a message, in the noun's form for that count:
// "1 cell", "3 cells".
#pragma once

#include <string>

inline std::string counted(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

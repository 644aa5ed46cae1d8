#pragma once

#include <string>

// The usage text, in code page 932.
const std::string& usage_text();

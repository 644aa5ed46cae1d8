// A name as the screen shows it, wherever it stands.
#pragma once

#include <cstring>
#include <string_view>

#include "data/tables.h"
#include "text/cp932.h"

// No further than its 20-byte field, terminated or not; a newline or carriage
// return shown as '?', or the rest of the row would be written elsewhere; and a
// first byte of a two-byte character left without its second at the end shown
// as '?', or it would pair with whatever follows it on the screen.
struct shown_name {
    char text[NAME_SIZE + 1];
    explicit shown_name(std::string_view name) {
        const std::size_t size = name.size();
        std::memcpy(text, name.data(), size);
        text[size] = '\0';
        for (std::size_t i = 0; i < size; ++i) {
            if (text[i] == '\n' || text[i] == '\r') text[i] = '?';
            if (!is_lead_byte(static_cast<unsigned char>(text[i]))) continue;
            if (i + 1 == size) text[i] = '?';
            else if (is_trail_byte(static_cast<unsigned char>(text[i + 1]))) ++i;
        }
    }
};

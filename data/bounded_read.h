// Reading up to a limit, wherever the bytes come from.
#pragma once

#include <cstddef>
#include <string>

// Reads into contents until it holds limit bytes or read_some reports the end.
// read_some(buffer, room) gives how many bytes it put in buffer: 0 at the end,
// less than 0 where reading failed, which makes this false.
template <typename reader>
bool read_bounded(std::string& contents, std::size_t limit, reader read_some) {
    contents.assign(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const auto n = read_some(contents.data() + got, limit - got);
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    contents.resize(got);
    return true;
}

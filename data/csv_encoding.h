// The encodings a CSV file comes in: UTF-8 as the export writes it, or code
// page 932 (Shift_JIS), as a spreadsheet on a Japanese Windows saves "CSV".
#pragma once

#include <string>
#include <string_view>

enum class csv_encoding { utf8, cp932, neither };

struct decoded_csv {
    csv_encoding encoding = csv_encoding::utf8;
    std::string utf8;  // the text, unless neither
    int bad_line = 0;  // for neither: the first line (from 1) that can be neither
};

// UTF-8 where the whole text is UTF-8, or starts with its byte order mark;
// otherwise code page 932 where the whole text is that. Line ends and every
// other ASCII byte are the same in both.
decoded_csv decode_csv(std::string_view bytes);

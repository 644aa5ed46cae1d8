#include "screen_text.h"

#include <iconv.h>

std::string row_bytes(const screen_model& m, int row, int first, int last) {
    return model_row_text(m, row).substr(first, last - first + 1);
}

std::string utf8(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    std::string out(bytes.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(bytes.data());
    char* dst = out.data();
    std::size_t in_left = bytes.size(), out_left = out.size();
    iconv(cd, &in, &in_left, &dst, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

std::string row_utf8(const screen_model& m, int row, int first, int last) {
    return utf8(row_bytes(m, row, first, last));
}

/*
 * Wraps iconv for conversions between UTF-8, code page 932, wchar_t and the locale's encoding. The
 * first three converters are opened on first use and kept, while output opens one per call. Text
 * that cannot be converted is reported to the caller or replaced by '?', but a conversion the
 * system does not offer ends the program.
 */
#include <iconv.h>
#include <langinfo.h>

#include <cstdio>
#include <cstdlib>

#include "console/cp932_convert.h"

namespace {

// One open conversion.
struct converter {
    iconv_t cd;
    converter(const char* to, const char* from) : cd(iconv_open(to, from)) {
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            std::fprintf(stderr, "zerariri: this system cannot convert %s to %s\n", from, to);
            std::exit(1);
        }
    }
    ~converter() { iconv_close(cd); }

    // Converts one whole unit; false when it has no form in the target.
    bool convert(const char* in, std::size_t in_size, char* out, std::size_t& out_size) {
        // Each call starts from the initial state, whatever the previous one left behind.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        auto* src = const_cast<char*>(in);
        char* dst = out;
        std::size_t room = out_size;
        // Success needs both no error from iconv and all input used up.
        const bool ok = iconv(cd, &src, &in_size, &dst, &room) != static_cast<std::size_t>(-1) && in_size == 0;
        // Set on failure as well, to the bytes written before iconv stopped.
        out_size = dst - out;
        return ok;
    }
};

// Kept for the whole run.
converter& from_utf8() {
    static converter c("CP932", "UTF-8");
    return c;
}
converter& to_wide() {
    static converter c("WCHAR_T", "CP932");
    return c;
}
converter& from_wide() {
    static converter c("CP932", "WCHAR_T");
    return c;
}

}  // namespace

// On false, out keeps what was converted before the failure, so the caller must look at the result
// before using it.
bool convert_utf8_to_cp932(std::string_view utf8, std::string& out) {
    out.assign(utf8.size(), '\0');  // never longer than its UTF-8 form
    std::size_t size = out.size();
    const bool ok = from_utf8().convert(utf8.data(), utf8.size(), out.data(), size);
    out.resize(size);
    return ok;
}

// Returns 0 when the two bytes do not convert to exactly one wchar_t; the bytes go to iconv
// without a range check here.
wchar_t convert_pair_to_wide(unsigned char lead, unsigned char trail) {
    const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    wchar_t wc = 0;
    std::size_t size = sizeof wc;
    if (!to_wide().convert(in, 2, reinterpret_cast<char*>(&wc), size) || size != sizeof wc) return 0;
    return wc;
}

// Returns the bytes written, 1 or 2, or 0 on failure; out gets no terminator.
int convert_wide_to_cp932(wchar_t wc, char out[2]) {
    std::size_t size = 2;
    if (!from_wide().convert(reinterpret_cast<const char*>(&wc), sizeof wc, out, size)) return 0;
    return static_cast<int>(size);
}

std::string convert_wide_to_output(std::wstring_view text) {
    converter to_locale(nl_langinfo(CODESET), "WCHAR_T");
    std::string out;
    for (const wchar_t wc : text) {
        char buf[16];
        std::size_t size = sizeof buf;
        // Converting one character at a time confines a failure to that character: the rest of the
        // text still comes out.
        if (!to_locale.convert(reinterpret_cast<const char*>(&wc), sizeof wc, buf, size)) {
            buf[0] = '?';
            size = 1;
        }
        out.append(buf, size);
    }
    return out;
}

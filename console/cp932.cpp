/*
 * Converts text between UTF-8, code page 932, wchar_t and the locale's encoding, with iconv doing
 * the table work. Three converters are opened on first use and shared by later calls; output to
 * the locale opens its own on each call. Failure means something different by direction: cp932()
 * aborts the program, the character functions return 0, and cp932_to_locale() puts '?' in place of
 * what it cannot convert.
 */
#include "console/cp932.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One open conversion, kept for the whole run.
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
        // Puts the descriptor back in its initial state, since an earlier call that failed may
        // have stopped partway.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        auto* src = const_cast<char*>(in);
        char* dst = out;
        std::size_t room = out_size;
        // Input left over counts as failure too. On entry out_size is the room in out, on return
        // the bytes written, even after a failure.
        const bool ok = iconv(cd, &src, &in_size, &dst, &room) != static_cast<std::size_t>(-1) && in_size == 0;
        out_size = dst - out;
        return ok;
    }
};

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

std::string cp932(std::string_view utf8) {
    std::string out(utf8.size(), '\0');  // never longer than its UTF-8 form
    std::size_t size = out.size();
    if (!from_utf8().convert(utf8.data(), utf8.size(), out.data(), size)) {
        std::fprintf(stderr, "zerariri: text without a code page 932 form: %.*s\n",
                     static_cast<int>(utf8.size()), utf8.data());
        std::abort();
    }
    out.resize(size);
    return out;
}

wchar_t cp932_to_wide(unsigned char lead, unsigned char trail) {
    if (!is_lead_byte(lead) || !is_trail_byte(trail)) return 0;
    const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    wchar_t wc = 0;
    std::size_t size = sizeof wc;
    // The size check accepts only a result that fills exactly one wchar_t.
    if (!to_wide().convert(in, 2, reinterpret_cast<char*>(&wc), size) || size != sizeof wc) return 0;
    return wc;
}

wchar_t cp932_to_wide(unsigned char single) {
    if (single >= 0x20 && single <= 0x7E) return single;
    // The two ranges run in step: 0xB1 gives 0xFF61 + 0x10 = 0xFF71.
    if (single >= 0xA1 && single <= 0xDF) return 0xFF61 + (single - 0xA1);  // half-width katakana
    return 0;
}

// Returns the number of bytes put in out, 1 or 2, with no terminator; 0 for a null character or
// one that code page 932 lacks.
int wide_to_cp932(wchar_t wc, char out[2]) {
    if (wc == 0) return 0;
    std::size_t size = 2;
    if (!from_wide().convert(reinterpret_cast<const char*>(&wc), sizeof wc, out, size)) return 0;
    return static_cast<int>(size);
}

std::string cp932_to_locale(std::string_view bytes) {
    // nl_langinfo() reads the current locale, so setlocale() must have run before this call.
    converter to_locale(nl_langinfo(CODESET), "WCHAR_T");
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        wchar_t wc = 0;
        if (b == '\n') {
            wc = L'\n';
        } else if (is_lead_byte(b) && i + 1 < bytes.size() &&
                   (wc = cp932_to_wide(b, static_cast<unsigned char>(bytes[i + 1]))) != 0) {
            ++i;
        } else {
            // Also reached when a pair has no character: i stays on the first byte, and the second
            // is then read by itself. Control characters other than the line feed give 0 here and
            // so become '?'.
            wc = cp932_to_wide(b);
        }
        char buf[16];
        std::size_t size = sizeof buf;
        if (wc == 0 || !to_locale.convert(reinterpret_cast<const char*>(&wc), sizeof wc, buf, size)) {
            buf[0] = '?';
            size = 1;
        }
        out.append(buf, size);
    }
    return out;
}

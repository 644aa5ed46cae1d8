#include <gtest/gtest.h>
#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string>

#include "text/cp932.h"
#include "text/cp932_convert.h"

// The tables are made from iconv when the program is built: these cases hold
// what the program does with them to what iconv answers at run time, for every
// character, as the program converted before it had tables.
namespace {

// One open iconv conversion, each unit converted from the initial state.
struct iconv_answer {
    iconv_t cd;
    iconv_answer(const char* to, const char* from) : cd(iconv_open(to, from)) {
        EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " to " << to;
    }
    ~iconv_answer() { iconv_close(cd); }

    // Whether the whole unit converts; out holds what did, up to where it stopped.
    bool convert(const void* in, std::size_t in_size, std::size_t room, std::string& out) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        out.assign(room, '\0');
        auto* src = const_cast<char*>(static_cast<const char*>(in));
        char* dst = out.data();
        const bool ok = iconv(cd, &src, &in_size, &dst, &room) != static_cast<std::size_t>(-1) && in_size == 0;
        out.resize(dst - out.data());
        return ok;
    }
};

constexpr wchar_t LAST_CODE_POINT = 0x10FFFF;
// Values a wchar_t can hold that are no code point.
constexpr wchar_t NO_CODE_POINTS[] = {0x110000, 0x7FFFFFFF, -1};

TEST(Cp932Tables, EveryPairAndSingleByteAsIconvDecodesThem) {
    iconv_answer to_wide("WCHAR_T", "CP932");
    std::string out;
    for (unsigned lead = 0; lead < 0x100; ++lead) {
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            wchar_t expected = 0;
            if (to_wide.convert(in, 2, sizeof(wchar_t), out) && out.size() == sizeof(wchar_t)) {
                std::memcpy(&expected, out.data(), sizeof expected);
            }
            ASSERT_EQ(convert_pair_to_wide(lead, trail), expected) << std::hex << lead << " " << trail;
        }
        // Single bytes are decoded by rule, and the rule shows no byte as what
        // iconv does not make of it.
        const char single = static_cast<char>(lead);
        const wchar_t shown = cp932_to_wide(static_cast<unsigned char>(lead));
        if (shown != 0) {
            ASSERT_TRUE(to_wide.convert(&single, 1, sizeof(wchar_t), out)) << std::hex << lead;
            ASSERT_EQ(out, std::string(reinterpret_cast<const char*>(&shown), sizeof shown)) << std::hex << lead;
        }
    }
}

TEST(Cp932Tables, EveryCodePointAsIconvEncodesIt) {
    iconv_answer from_wide("CP932", "WCHAR_T");
    std::string expected;
    auto check = [&](wchar_t wc) {
        if (!from_wide.convert(&wc, sizeof wc, 2, expected)) expected.clear();
        char out[2];
        const int n = convert_wide_to_cp932(wc, out);
        ASSERT_EQ(std::string(out, n), expected) << "U+" << std::hex << static_cast<unsigned>(wc);
    };
    for (wchar_t wc = 0; wc <= LAST_CODE_POINT; ++wc) ASSERT_NO_FATAL_FAILURE(check(wc));
    for (const wchar_t wc : NO_CODE_POINTS) ASSERT_NO_FATAL_FAILURE(check(wc));
}

TEST(Cp932Tables, Utf8AsIconvConvertsIt) {
    iconv_answer from_utf8("CP932", "UTF-8");
    auto check = [&](const std::string& utf8) {
        std::string expected, out;
        const bool expected_ok = from_utf8.convert(utf8.data(), utf8.size(), utf8.size(), expected);
        ASSERT_EQ(convert_utf8_to_cp932(utf8, out), expected_ok) << testing::PrintToString(utf8);
        ASSERT_EQ(out, expected) << testing::PrintToString(utf8);
    };
    // Every character, as iconv writes it in UTF-8 (it has no form for surrogates).
    iconv_answer to_utf8("UTF-8", "WCHAR_T");
    std::string utf8;
    for (wchar_t wc = 0; wc <= LAST_CODE_POINT; ++wc) {
        if (to_utf8.convert(&wc, sizeof wc, 4, utf8)) {
            ASSERT_NO_FATAL_FAILURE(check(utf8));
        }
    }
    // clang-format off
    const std::string texts[] = {
        "", "伊達 政宗", std::string("A\0B", 3), "ｱ~\\¥", "\xEF\xBB\xBF" "A",  // with a byte order mark
        "伊達\U000E0001政宗",                         // with a Unicode tag
        "é", "😀",                                   // no form in code page 932
        "\x80", "A\xBF" "B",                          // a continuation byte alone
        "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF",  // overlong forms
        "\xED\xA0\x80", "\xED\xBF\xBF",               // surrogates
        "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",   // beyond U+10FFFF
        "\xFE", "\xFF",
        "奥\xE5\xA5", "羽\xC3", "\xE5\xA5" "A", "\xE5" "A\xA5",  // cut short
    };
    // clang-format on
    for (const std::string& text : texts) ASSERT_NO_FATAL_FAILURE(check(text));
}

TEST(Cp932Tables, OutputAsIconvGivesIt) {
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    // The tests' own locale, and those of Japanese terminals where they are installed.
    for (const char* locale : {"C.UTF-8", "ja_JP.eucJP", "ja_JP.SJIS"}) {
        if (std::setlocale(LC_CTYPE, locale) == nullptr) {
            EXPECT_STRNE(locale, "C.UTF-8") << "the tests need the locale C.UTF-8";
            continue;
        }
        SCOPED_TRACE(locale);
        iconv_answer to_output(nl_langinfo(CODESET), "WCHAR_T");
        std::string expected;
        auto check = [&](wchar_t wc) {
            if (!to_output.convert(&wc, sizeof wc, 16, expected)) expected = "?";
            ASSERT_EQ(convert_wide_to_output(std::wstring(1, wc)), expected)
                << "U+" << std::hex << static_cast<unsigned>(wc);
        };
        for (wchar_t wc = 0; wc <= LAST_CODE_POINT; ++wc) ASSERT_NO_FATAL_FAILURE(check(wc));
        for (const wchar_t wc : NO_CODE_POINTS) ASSERT_NO_FATAL_FAILURE(check(wc));
        EXPECT_EQ(convert_wide_to_output(L"A\xD800"
                                         L"B"),
                  "A?B");
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace

// Writes the C++ source of the code page 932 tables (text/cp932_tables.h)
// from what this system's iconv answers for every character.
//
//     cp932_table_gen OUTPUT
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/cp932_tables.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "cp932_table_gen: %s\n", what);
    std::exit(1);
}

// One open conversion, each unit converted from the initial state.
struct converter {
    // Owned by this object: opened in the constructor, closed in the destructor. A failed open
    // ends the process inside fail, so the destructor never gets the -1 that iconv_open returns
    // for an error.
    iconv_t cd;
    converter(const char* to, const char* from) : cd(iconv_open(to, from)) {
        if (cd == reinterpret_cast<iconv_t>(-1)) fail("this system's iconv has no code page 932");
    }
    ~converter() { iconv_close(cd); }

    // The bytes of one whole unit in the target, or nothing where it has no form there.
    std::optional<std::string> convert(const void* in, std::size_t in_size, std::size_t room) {
        // Null buffers put the descriptor back in its initial state, so what an earlier unit left
        // behind, a failed one included, cannot colour this answer.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::string out(room, '\0');
        auto* src = const_cast<char*>(static_cast<const char*>(in));
        char* dst = out.data();
        // iconv advances dst and counts in_size down, so success means no error and no input left
        // over. Output larger than room counts as an error too. A unit that is consumed without
        // output returns an empty string, which callers must tell apart from nothing.
        if (iconv(cd, &src, &in_size, &dst, &room) == static_cast<std::size_t>(-1) || in_size != 0) return {};
        out.resize(dst - out.data());
        return out;
    }
};

// Four digits are the least, not the most: 0x41 gives 0x0041, while a code point beyond 16 bits
// gets five or six.
void append_hex(std::string& out, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", value);
    out += buf;
}

using pair_table_values = std::vector<char16_t>;

// Fills table as well as writing it out, since reverse_tables looks its characters up there. Cells
// of pairs without a character keep the 0 from assign.
void pair_table(std::string& out, pair_table_values& table) {
    converter to_wide("WCHAR_T", "CP932");
    table.assign(CP932_LEAD_COUNT * CP932_TRAIL_COUNT, 0);
    for (unsigned lead = 0; lead < 0x100; ++lead) {
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            if (!starts_pair(lead, trail)) continue;
            const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::optional<std::string> wide = to_wide.convert(in, 2, sizeof(wchar_t));
            // With room for a single wchar_t, a longer answer has already failed in convert; this
            // drops the empty one before the memcpy reads it.
            if (!wide || wide->size() != sizeof(wchar_t)) continue;
            wchar_t wc;
            std::memcpy(&wc, wide->data(), sizeof wc);
            // The table holds 16 bits, and 0 is its mark for no character.
            if (wc <= 0 || wc > 0xFFFF) fail("a pair maps to a code point the table cannot hold");
            table[cp932_pair_index(lead, trail)] = static_cast<char16_t>(wc);
        }
    }
    out += "const char16_t cp932_pair_to_unicode[CP932_LEAD_COUNT * CP932_TRAIL_COUNT] = {";
    for (std::size_t i = 0; i < table.size(); ++i) {
        out += i % 12 == 0 ? "\n    " : " ";
        append_hex(out, table[i]);
        out += ",";
    }
    out += "\n};\n\n";
}

// Sorts each code point into one of three lists: pairs that the forward table maps straight back,
// other forms, and ranges that iconv consumes without output. Table must already be filled by
// pair_table.
void reverse_tables(std::string& out, const pair_table_values& table) {
    converter from_wide("CP932", "WCHAR_T");
    std::string pairs, entries;
    std::size_t pair_count = 0, count = 0;
    std::vector<std::pair<wchar_t, wchar_t>> passed_over;
    // Needs a wchar_t wider than 16 bits, or the loop could not reach its end. The ascending order
    // carries over into all three lists.
    for (wchar_t wc = 0; wc <= 0x10FFFF; ++wc) {
        const std::optional<std::string> bytes = from_wide.convert(&wc, sizeof wc, 2);
        if (!bytes) continue;
        if (bytes->empty()) {
            // Neighbours join into one inclusive range: 5, 6, 7 and 9 become {5, 7} and {9, 9}.
            if (!passed_over.empty() && passed_over.back().second == wc - 1) {
                passed_over.back().second = wc;
            } else {
                passed_over.emplace_back(wc, wc);
            }
            continue;
        }
        if (wc > 0xFFFF) fail("a code point beyond 16 bits has a form, which the table cannot hold");
        unsigned value = 0;
        // The first byte ends up highest: 0x82 0xA0 gives 0x82A0, a lone 0x41 gives 0x0041.
        // Without the cast, a signed char would make bytes from 0x80 up negative.
        for (const char b : *bytes) value = value * 0x100 + static_cast<unsigned char>(b);
        if (bytes->size() == 2) {
            const std::size_t index = cp932_pair_index(value >> 8, value & 0xFF);
            // The index alone is enough here, as the character can be read from the forward table.
            // Where several characters share a pair, only the one the pair decodes to passes; the
            // others go to entries with their bytes written out.
            if (table[index] == static_cast<char16_t>(wc)) {
                pairs += pair_count++ % 12 == 0 ? "\n    " : " ";
                append_hex(pairs, static_cast<unsigned>(index));
                pairs += ",";
                continue;
            }
        }
        entries += count++ % 6 == 0 ? "\n    " : " ";
        entries += "{";
        append_hex(entries, static_cast<unsigned>(wc));
        entries += ", ";
        append_hex(entries, value);
        entries += "},";
    }
    out += "namespace {\nconstexpr std::uint16_t pairs[] = {" + pairs + "\n};\n}  // namespace\n\n";
    out += "const std::span<const std::uint16_t> cp932_pairs_by_unicode{pairs};\n\n";
    out += "namespace {\nconstexpr cp932_from_unicode entries[] = {" + entries + "\n};\n}  // namespace\n\n";
    out += "const std::span<const cp932_from_unicode> cp932_other_forms{entries};\n\n";
    if (passed_over.empty()) {  // an array cannot be empty
        out += "const std::span<const cp932_code_point_range> cp932_unicode_passed_over;\n";
        return;
    }
    out += "namespace {\nconstexpr cp932_code_point_range passed_over[] = {";
    for (const auto& [first, last] : passed_over) {
        out += "\n    {";
        append_hex(out, static_cast<unsigned>(first));
        out += ", ";
        append_hex(out, static_cast<unsigned>(last));
        out += "},";
    }
    out += "\n};\n}  // namespace\n\n";
    out += "const std::span<const cp932_code_point_range> cp932_unicode_passed_over{passed_over};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fail("usage: cp932_table_gen OUTPUT");
    std::string out =
        "// Made by tools/cp932_table_gen.cpp from the iconv of the system that built the program.\n"
        "#include \"text/cp932_tables.h\"\n\n";
    pair_table_values table;
    // Must come before reverse_tables, which compares against the filled table.
    pair_table(out, table);
    reverse_tables(out, table);

    // Opened only once all the text is ready, so a failure while converting leaves an existing
    // output file as it was.
    std::FILE* f = std::fopen(argv[1], "w");
    if (f == nullptr) fail(std::strerror(errno));
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose stands first so that the file is closed even after a short write; it also reports
    // errors that surface only when the buffer is flushed. Removing the file keeps a partial table
    // from being taken for a finished one.
    if (std::fclose(f) != 0 || !written) {
        std::remove(argv[1]);
        fail("cannot write the tables");
    }
}

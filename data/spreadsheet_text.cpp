#include "data/spreadsheet_text.h"

#include "text/utf8.h"

namespace {

constexpr char32_t FULL_WIDTH_FIRST = 0xFF01, FULL_WIDTH_LAST = 0xFF5E;  // ！ to ～
constexpr char32_t FULL_WIDTH_OFFSET = 0xFEE0;
constexpr char32_t IDEOGRAPHIC_SPACE = 0x3000;

// The text with full-width ASCII as ASCII, as spreadsheets of Japanese
// systems read it, and no blanks around it. A byte that is no UTF-8 stays
// out: it makes no value.
std::string folded(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        if (!next_utf8(utf8, i, c)) continue;
        if (c >= FULL_WIDTH_FIRST && c <= FULL_WIDTH_LAST) c -= FULL_WIDTH_OFFSET;
        if (c == IDEOGRAPHIC_SPACE || c == '\t') c = ' ';
        append_utf8(out, c);
    }
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

bool is_truth_value(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return upper == "TRUE" || upper == "FALSE";
}

constexpr std::string_view LEADING_SIGNS = "=+-@'";  // a formula's, and the mark that a spreadsheet takes off
constexpr std::string_view OPENING = "=\"", CLOSING = "\"";

}  // namespace

bool reads_as_value(std::string_view utf8) {
    const std::string text = folded(utf8);
    if (text.find_first_of("0123456789") != std::string::npos || is_truth_value(text)) return true;
    return !text.empty() && LEADING_SIGNS.find(text[0]) != std::string_view::npos;
}

std::string text_formula(std::string_view utf8) {
    std::string out(OPENING);
    for (const char c : utf8) out += c == '"' ? "\"\"" : std::string(1, c);
    return out.append(CLOSING);
}

bool read_text_formula(std::string_view cell, std::string& text) {
    if (cell.size() < OPENING.size() + CLOSING.size() || !cell.starts_with(OPENING) || !cell.ends_with(CLOSING)) {
        return false;
    }
    const std::string_view inside = cell.substr(OPENING.size(), cell.size() - OPENING.size() - CLOSING.size());
    std::string out;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        if (inside[i] == '"' && (i + 1 == inside.size() || inside[++i] != '"')) return false;
        out += inside[i];
    }
    text = std::move(out);
    return true;
}

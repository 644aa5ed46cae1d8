#include "data/csv.h"

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

class csv_reader {
public:
    csv_reader(std::string_view text, char separator) : text_(text), separator_(separator) {
        if (text_.starts_with(BYTE_ORDER_MARK)) pos_ = BYTE_ORDER_MARK.size();
    }

    std::vector<csv_record> records() {
        std::vector<csv_record> out;
        while (pos_ < text_.size()) {
            if (skip_line_end()) continue;  // an empty line
            csv_record r;
            r.line = line_;
            r.fault = read_record(r.fields);
            if (!r.fault.empty()) skip_rest_of_line();
            out.push_back(std::move(r));
        }
        return out;
    }

private:
    std::string_view text_;
    char separator_;
    std::size_t pos_ = 0;
    int line_ = 1;

    bool at_end() const { return pos_ >= text_.size(); }
    bool at_line_end() const { return text_.substr(pos_, 1) == "\n" || text_.substr(pos_, 2) == "\r\n"; }

    bool skip_line_end() {
        if (!at_line_end()) return false;
        pos_ += text_[pos_] == '\r' ? 2 : 1;
        ++line_;
        return true;
    }

    void skip_rest_of_line() {
        while (!at_end() && text_[pos_] != '\n') ++pos_;
        if (!at_end()) ++pos_, ++line_;
    }

    // Reads fields up to and including the record's line end; a fault or "".
    std::string read_record(std::vector<std::string>& fields) {
        for (;;) {
            fields.emplace_back();
            const std::string fault = at_end() || text_[pos_] != '"' ? read_plain(fields.back())
                                                                     : read_quoted(fields.back());
            if (!fault.empty()) return fault;
            if (at_end() || skip_line_end()) return "";
            ++pos_;  // the separator
        }
    }

    std::string read_plain(std::string& field) {
        while (!at_end() && text_[pos_] != separator_ && !at_line_end()) {
            if (text_[pos_] == '"') return "a quote inside a field that does not begin with one";
            field += text_[pos_++];
        }
        return "";
    }

    std::string read_quoted(std::string& field) {
        for (++pos_;; ++pos_) {
            if (at_end()) return "a quoted field that never ends";
            const char c = text_[pos_];
            if (c == '"' && text_.substr(pos_ + 1, 1) == "\"") {
                field += '"';
                ++pos_;
            } else if (c == '"') {
                ++pos_;
                break;
            } else {
                if (c == '\n') ++line_;
                field += c;
            }
        }
        if (!at_end() && text_[pos_] != separator_ && !at_line_end()) return "text after the closing quote of a field";
        return "";
    }
};

bool needs_quotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

}  // namespace

std::vector<csv_record> read_csv(std::string_view text, char separator) {
    return csv_reader(text, separator).records();
}

char csv_separator(std::string_view text) {
    const std::size_t start = text.find_first_not_of("\r\n");
    const std::string_view header =
        start == std::string_view::npos ? "" : text.substr(start, text.find('\n', start) - start);
    const bool tabs = header.find('\t') != std::string_view::npos && header.find(',') == std::string_view::npos;
    return tabs ? '\t' : ',';
}

std::string csv_line(const std::vector<std::string>& fields, std::string_view line_end) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        if (!needs_quotes(fields[i])) {
            line += fields[i];
            continue;
        }
        line += '"';
        for (const char c : fields[i]) line += c == '"' ? "\"\"" : std::string(1, c);
        line += '"';
    }
    return line.append(line_end);
}

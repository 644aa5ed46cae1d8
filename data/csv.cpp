/*
 * Reading moves one position through the text: a loop over records calls a loop over fields, which
 * hands each field to the visitor as soon as it is complete and then reports the record's end.
 * Line ends inside quotes count as lines too, so reported line numbers match the text. The version
 * that returns records runs the same reader with a visitor that collects them. Writing is separate
 * and puts commas between fields, whatever separator was read.
 */
#include "data/csv.h"

#include "text/utf8.h"

namespace {

class csv_reader {
public:
    csv_reader(std::string_view text, char separator, csv_visitor& visitor)
        : text_(text), separator_(separator), visitor_(visitor) {
        // Left in place, the mark would come before an opening quote, and the first field would be
        // read as plain and fail at that quote.
        if (text_.starts_with(BYTE_ORDER_MARK)) pos_ = BYTE_ORDER_MARK.size();
    }

    void read() {
        while (pos_ < text_.size()) {
            if (skip_line_end()) continue;  // an empty line
            const int line = line_;
            std::size_t count = 0;
            const std::string_view fault = read_record(line, count);
            // Reading picks up again at the next line, so one bad record does not end the run;
            // count holds the fields delivered before the fault.
            if (!fault.empty()) skip_rest_of_line();
            visitor_.end(line, count, fault);
        }
    }

private:
    std::string_view text_;
    char separator_;
    csv_visitor& visitor_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::string quoted_;  // the field being unquoted, kept for its capacity

    bool at_end() const { return pos_ >= text_.size(); }
    bool at_field_end() const { return at_end() || text_[pos_] == separator_ || line_end_at(text_, pos_) > 0; }

    bool skip_line_end() {
        const std::size_t n = line_end_at(text_, pos_);
        if (n == 0) return false;
        pos_ += n;
        ++line_;
        return true;
    }

    void skip_rest_of_line() {
        while (!at_end() && !skip_line_end()) ++pos_;
    }

    // Reads fields up to and including the record's line end; a fault or "".
    std::string_view read_record(int line, std::size_t& count) {
        for (;;) {
            const std::string_view fault = at_end() || text_[pos_] != '"' ? read_plain(line, count)
                                                                          : read_quoted(line, count);
            if (!fault.empty()) return fault;
            if (at_end() || skip_line_end()) return "";
            // Both field readers stop without a fault at a field end, so what is left here is a
            // separator. One that ends the text still opens an empty field: "a," has two.
            ++pos_;  // the separator
        }
    }

    std::string_view read_plain(int line, std::size_t& count) {
        const std::size_t start = pos_;
        while (!at_field_end()) {
            if (text_[pos_] == '"') return "a quote inside a field that does not begin with one";
            ++pos_;
        }
        visitor_.field(line, count++, text_.substr(start, pos_ - start), false);
        return "";
    }

    std::string_view read_quoted(int line, std::size_t& count) {
        quoted_.clear();
        for (++pos_;;) {
            if (at_end()) return "a quoted field that never ends";
            const char c = text_[pos_];
            // Tested before the closing quote, since both begin alike: "a""b" in the text gives
            // a"b. At the last character substr is empty, so the quote closes the field.
            if (c == '"' && text_.substr(pos_ + 1, 1) == "\"") {
                quoted_ += '"';
                pos_ += 2;
            } else if (c == '"') {
                ++pos_;
                break;
            } else if (const std::size_t n = line_end_at(text_, pos_); n > 0) {
                quoted_.append(text_.substr(pos_, n));
                pos_ += n;
                ++line_;
            } else {
                quoted_ += c;
                ++pos_;
            }
        }
        if (!at_field_end()) return "text after the closing quote of a field";
        visitor_.field(line, count++, quoted_, true);
        return "";
    }
};

// Keeps every record whole.
class record_keeper : public csv_visitor {
public:
    std::vector<csv_record> records;

    void field(int, std::size_t, std::string_view text, bool) override { fields_.emplace_back(text); }
    void end(int line, std::size_t, std::string_view fault) override {
        // A faulty record is kept too, with the fields read before its fault.
        records.push_back({line, std::move(fields_), std::string(fault)});
        fields_.clear();
    }

private:
    std::vector<std::string> fields_;
};

bool needs_quotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

}  // namespace

void read_csv(std::string_view text, char separator, csv_visitor& visitor) {
    csv_reader(text, separator, visitor).read();
}

std::vector<csv_record> read_csv(std::string_view text, char separator) {
    record_keeper keeper;
    read_csv(text, separator, keeper);
    return std::move(keeper.records);
}

char csv_separator(std::string_view text) {
    std::size_t start = 0;
    while (const std::size_t n = line_end_at(text, start)) start += n;
    std::size_t end = start;
    while (end < text.size() && line_end_at(text, end) == 0) ++end;
    const std::string_view header = text.substr(start, end - start);
    // A header with neither, such as a single column name, gets the comma.
    const bool tabs = header.find('\t') != std::string_view::npos && header.find(',') == std::string_view::npos;
    return tabs ? '\t' : ',';
}

std::string csv_line(const std::vector<std::string>& fields, std::string_view line_end,
                     bool (*quote_also)(std::string_view)) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        // quote_also is asked about fields that could go without quotes.
        if (!needs_quotes(fields[i]) && (quote_also == nullptr || !quote_also(fields[i]))) {
            line += fields[i];
            continue;
        }
        line += '"';
        for (const char c : fields[i]) line += c == '"' ? "\"\"" : std::string(1, c);
        line += '"';
    }
    return line.append(line_end);
}

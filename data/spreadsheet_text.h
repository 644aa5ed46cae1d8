// Text cells that a spreadsheet opening a CSV would take for something else,
// and the form in which every spreadsheet keeps them as text.
#pragma once

#include <string>
#include <string_view>

// Whether a spreadsheet would read the UTF-8 text as a value rather than as
// text, or as a formula to run: any text with a digit in it of either width
// (numbers in every notation, percentages, currency amounts, dates, times,
// fractions), a truth value, and one that begins with a formula sign or a '
// (which a spreadsheet takes off), in either width and behind blanks too.
bool reads_as_value(std::string_view utf8);

// The text as the text formula ="text", a quote inside doubled, which
// spreadsheets show and save as the text itself.
std::string text_formula(std::string_view utf8);
// The text that cell holds where it is such a formula, into text; false for
// any other cell.
bool read_text_formula(std::string_view cell, std::string& text);

// The message row: the screen row that the editor's layout gives to every
// prompt, question and message, and what is written there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The columns of an ideographic space, the blank of a message.
constexpr std::size_t IDEOGRAPHIC_SPACE_COLUMNS = 2;

// Text in code page 932, followed by ideographic spaces (and an ASCII one for
// an odd column) until it covers at least columns columns: what a message
// writes over the one before it.
std::string covering(std::string_view text, std::size_t columns);
// The columns of row up to the last one that shows anything but a blank:
// what a message written there must cover, so that none leaves its tail.
std::size_t shown_columns(int row);
// Puts text at the first column of row, covering at least columns columns and
// whatever the row showed before.
void put_message(int row, std::string_view text, std::size_t columns = 0);

// How a question of two answers, "(Yes=1/No=2)", was answered.
enum class answer { yes, no, input_ended };
// Puts the question on row and waits for 1 or 2 pressed after it
// was shown (input already waiting is dropped); with esc_answers_no, Esc
// answers 2. Every other key is ignored.
answer ask_yes_no(int row, std::string_view question, bool esc_answers_no);

// A data file as cells: each column of the CSV in each entry's row, with the
// bytes of the image it takes, so that two files can be compared and merged
// cell by cell.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/scenario_image.h"

struct image_cell {
    int column;                // of column_headings(), from 1: the entry number is no cell
    int row;                   // the entry, from 0
    std::size_t offset, size;  // in the image: every byte of the field, behind a terminator too
};

// Every cell, row by row and in the CSV's order within a row. Together they
// take every byte of the image once.
const std::vector<image_cell>& image_cells();

// The cell's bytes in a file's bytes of at least IMAGE_SIZE.
std::string_view cell_bytes(const image_cell& cell, std::string_view file);

// Whether the cell holds a text (a name, the links) rather than a number.
bool is_text_cell(const image_cell& cell);

// The cell's value as stored in file: a text up to its terminator (where it
// has one), a number's bytes. Two cells of equal bytes have equal values; of
// equal values, they may still differ in what a text keeps behind its end.
std::string_view cell_stored(const image_cell& cell, std::string_view file);

// Where the cell is, for people: the entry's number and its province's name
// in image, then the column's heading ("3 越後: 金"). UTF-8.
std::string cell_place(const image_cell& cell, const scenario_image& image);
// The cell's value as the CSV has it: a number as it is, a text in double
// quotes (a quote inside doubled), so that a blank or an empty text shows.
std::string cell_value(const image_cell& cell, const scenario_image& image);

// How many bytes follow the tables in a file of at least IMAGE_SIZE, for
// people: "6 bytes".
std::string tail_size(std::string_view file);

#include <gtest/gtest.h>

#include <vector>

#include "data/scenario_image.h"
#include "editor/scenario_cells.h"

namespace {

// A byte that no cell takes would be left out of every merge and every diff.
TEST(ScenarioCells, TakeEveryByteOfTheImageOnce) {
    std::vector<int> taken(IMAGE_SIZE);
    for (const image_cell& cell : image_cells()) {
        ASSERT_LE(cell.offset + cell.size, IMAGE_SIZE);
        for (std::size_t i = cell.offset; i < cell.offset + cell.size; ++i) ++taken[i];
    }
    for (std::size_t i = 0; i < IMAGE_SIZE; ++i) EXPECT_EQ(taken[i], 1) << "byte " << i;
}

}  // namespace

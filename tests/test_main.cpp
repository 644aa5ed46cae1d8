#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    // Typed text in the tests is UTF-8, as from a terminal in a UTF-8 locale.
    std::setlocale(LC_ALL, "C.UTF-8");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#pragma once
// Test helper: the size table of the ":/img/" interface pictures. Each group of
// pictures adds its rows with its own INSTANTIATE_TEST_SUITE_P over InterfacePictureTest.

#include <ostream>

#include <gtest/gtest.h>

struct InterfacePictureCase {
    const char* path;  // ":/img/..."
    int width;         // pixels, at double resolution
    int height;
    // Nine-slice frames: the smallest slice widths any user cuts them at (left and
    // right, top and bottom); 0 for a picture that is not a frame.
    int sliceX;
    int sliceY;
};

inline std::ostream& operator<<(std::ostream& os, const InterfacePictureCase& c)
{
    return os << c.path;
}

class InterfacePictureTest : public testing::TestWithParam<InterfacePictureCase> {};

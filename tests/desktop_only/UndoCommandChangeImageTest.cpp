// Image steps: the whole picture or one block exchanged with the viewer's picture, and
// nothing changed once the viewer shows another load.

#include <mutex>

#include <gtest/gtest.h>

#include "desktop_only/UndoCommandChangeImage.h"
#include "desktop_only/UndoImageViewer.h"
#include "desktop_only/UndoStack.h"
#include "tests/support/FakeImageViewer.h"

namespace {

using testsupport::FakeViewer;

// Pixel (x, y) holds x + 10 y + base in its first sample, the channel number in the others.
void paint(FloatImage& image, float base)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float* p = image.pixelAt(x, y);
            p[0] = float(x + 10 * y) + base;
            for (int k = 1; k < image.fPixelWidth; ++k)
                p[k] = float(k);
        }
}

float first(const FloatImage& image, int x, int y)
{
    return image.pixelAt(x, y)[0];
}

TEST(UndoCommandChangeImage, WholePictureComesBackWithItsSizeInTheSameObject)
{
    FloatImage photo(4, 3, 3);
    paint(photo, 0);
    FakeViewer viewer;
    viewer.image = &photo;

    UndoStack stack;
    stack.push(new UndoCommandChangeImage(&photo, &viewer));
    // An upscale replaces the pixels and the size of the same picture object.
    photo.resize(8, 6, 4);
    paint(photo, 500);

    stack.undo();
    EXPECT_EQ(viewer.image, &photo);
    EXPECT_EQ(photo.width, 4);
    EXPECT_EQ(photo.height, 3);
    EXPECT_EQ(photo.fPixelWidth, 3);
    EXPECT_EQ(first(photo, 3, 2), 23.0f);
    EXPECT_EQ(viewer.refreshes, 1);
    EXPECT_FALSE(viewer.lockedDuringRefresh);

    stack.redo();
    EXPECT_EQ(photo.width, 8);
    EXPECT_EQ(photo.fPixelWidth, 4);
    EXPECT_EQ(first(photo, 7, 5), 557.0f);
    EXPECT_EQ(viewer.refreshes, 2);
}

TEST(UndoCommandChangeImage, ABlockIsExchangedAndTheRestStays)
{
    FloatImage photo(6, 5, 4);
    paint(photo, 0);
    FakeViewer viewer;
    viewer.image = &photo;

    UndoCommandChangeImage step(&photo, &viewer, 2, 1, 3, 2);
    EXPECT_EQ(step.regionX(), 2);
    EXPECT_EQ(step.regionY(), 1);
    ASSERT_EQ(step.storedImage()->width, 3);
    ASSERT_EQ(step.storedImage()->fPixelWidth, 4);
    // A heal paints over the block and one pixel outside it.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            photo.pixelAt(x, y)[0] = -1.0f;

    EXPECT_TRUE(step.undo());
    EXPECT_EQ(first(photo, 2, 1), 12.0f);
    EXPECT_EQ(first(photo, 4, 2), 24.0f);
    EXPECT_EQ(first(photo, 1, 1), -1.0f);
    EXPECT_EQ(first(photo, 5, 2), -1.0f);
    EXPECT_EQ(first(photo, 2, 3), -1.0f);
    EXPECT_EQ(photo.pixelAt(3, 2)[3], 3.0f);

    EXPECT_TRUE(step.redo());
    EXPECT_EQ(first(photo, 2, 1), -1.0f);
    EXPECT_EQ(first(photo, 4, 2), -1.0f);
    EXPECT_EQ(viewer.refreshes, 2);
}

struct EdgeBlockCase {
    const char* what;
    int x, y, width, height;
    int keptX, keptY, keptWidth, keptHeight;
};

const EdgeBlockCase kEdgeBlocks[] = {
    {"past the right and bottom edges", 4, 3, 5, 5, 4, 3, 5, 5},
    {"past the left and top edges", -2, -1, 4, 3, 0, 0, 2, 2},
    {"wholly outside", 10, 10, 2, 2, 10, 10, 2, 2},
    {"empty", 1, 1, 0, 0, 1, 1, 0, 0},
};

class UndoCommandChangeImageEdges : public testing::TestWithParam<EdgeBlockCase> {};

// Only the part of the block inside the picture is copied back; a block reaching past
// the top or left edge is never taken for the whole picture.
TEST_P(UndoCommandChangeImageEdges, OnlyPixelsInsideThePictureChange)
{
    const EdgeBlockCase& c = GetParam();
    FloatImage photo(6, 5, 3);
    paint(photo, 0);
    FakeViewer viewer;
    viewer.image = &photo;
    UndoCommandChangeImage step(&photo, &viewer, c.x, c.y, c.width, c.height);
    EXPECT_EQ(step.regionX(), c.keptX) << c.what;
    EXPECT_EQ(step.regionY(), c.keptY) << c.what;
    EXPECT_EQ(step.storedImage()->width, c.keptWidth) << c.what;
    EXPECT_EQ(step.storedImage()->height, c.keptHeight) << c.what;

    paint(photo, 1000);
    EXPECT_TRUE(step.undo());
    EXPECT_EQ(photo.width, 6) << c.what;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= c.keptX && x < c.keptX + c.keptWidth && y >= c.keptY && y < c.keptY + c.keptHeight;
            EXPECT_EQ(first(photo, x, y), float(x + 10 * y) + (inside ? 0.0f : 1000.0f)) << c.what << " " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Blocks, UndoCommandChangeImageEdges, testing::ValuesIn(kEdgeBlocks));

TEST(UndoCommandChangeImage, AnotherLoadAtTheSameAddressChangesNothingAndTheStepStays)
{
    FloatImage photo(4, 3, 3);
    paint(photo, 0);
    FakeViewer viewer;
    viewer.image = &photo;
    UndoStack stack;
    stack.push(new UndoCommandChangeImage(&photo, &viewer));

    // A new photo is loaded into the same image object.
    ++viewer.generation;
    photo.resize(2, 2, 3);
    paint(photo, 70);

    stack.undo();
    EXPECT_EQ(photo.width, 2);
    EXPECT_EQ(first(photo, 1, 1), 81.0f);
    EXPECT_EQ(viewer.refreshes, 0);
    EXPECT_EQ(stack.redoCount(), 1);  // still available
}

TEST(UndoCommandChangeImage, AnotherPictureOrNoneChangesNothing)
{
    FloatImage photo(4, 3, 3);
    paint(photo, 0);
    FloatImage other(4, 3, 3);
    paint(other, 300);
    FakeViewer viewer;
    viewer.image = &photo;
    UndoCommandChangeImage step(&photo, &viewer);
    paint(photo, 5);

    viewer.image = &other;
    EXPECT_TRUE(step.undo());
    EXPECT_EQ(first(other, 0, 0), 300.0f);
    EXPECT_EQ(first(photo, 0, 0), 5.0f);

    viewer.image = nullptr;
    EXPECT_TRUE(step.undo());
    EXPECT_EQ(first(photo, 0, 0), 5.0f);
    EXPECT_EQ(viewer.refreshes, 0);

    viewer.image = &photo;
    EXPECT_TRUE(step.undo());
    EXPECT_EQ(first(photo, 0, 0), 0.0f);
}

}  // namespace

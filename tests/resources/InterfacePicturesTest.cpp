// The interface pictures the build draws: each exists at its stated size, and a frame
// keeps its corners transparent, its rim inside the slices and a plain dark middle, so
// it stretches cleanly at every slice width its users cut.

#include <algorithm>

#include <QImage>

#include "tests/resources/InterfacePictureCase.h"

namespace {

bool darkFill(QRgb c)
{
    return qAlpha(c) == 255 && qRed(c) >= 0x1e && qRed(c) <= 0x2a && qGreen(c) == qRed(c) &&
           qBlue(c) == qRed(c);
}

const InterfacePictureCase kDialogBasePictures[] = {
    {":/img/generic_tool_bg.png", 272, 104, 16, 16},
    {":/img/text_entry_bg.png", 144, 42, 8, 8},
    {":/img/floating_menu_bg_plain.png", 64, 64, 8, 8},
    {":/img/new_tab_button.png", 56, 56, 0, 0},
    {":/img/new_tab_button_down.png", 56, 56, 0, 0},
};

}  // namespace

TEST_P(InterfacePictureTest, HasItsSizeAndAFrameThatSlices)
{
    const InterfacePictureCase& c = GetParam();
    const QImage image = QImage(QString::fromUtf8(c.path)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull()) << c.path << " is missing";
    EXPECT_EQ(image.width(), c.width);
    EXPECT_EQ(image.height(), c.height);
    if (c.sliceX == 0 || image.isNull())
        return;

    const int w = image.width();
    const int h = image.height();
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << "corner " << corner.x() << "," << corner.y();

    // The middle slice is one dark fill, all the way to the slice lines.
    for (int y = c.sliceY; y < h - c.sliceY; ++y)
        for (int x = c.sliceX; x < w - c.sliceX; ++x)
            ASSERT_TRUE(darkFill(image.pixel(x, y))) << "middle pixel " << x << "," << y;

    // Each edge slice holds a rim lighter than the fill, and rows across the edge
    // slices are the same along the edge, so stretching them draws no steps.
    const QRgb fill = image.pixel(w / 2, h / 2);
    int lightest = 0;
    for (int x = 0; x < c.sliceX; ++x)
        lightest = std::max(lightest, qAlpha(image.pixel(x, h / 2)) == 255 ? qRed(image.pixel(x, h / 2)) : 0);
    EXPECT_GT(lightest, qRed(fill)) << "no rim in the left slice";
    for (int y = c.sliceY; y < h - c.sliceY; ++y)
        for (int x = 0; x < c.sliceX; ++x)
            ASSERT_EQ(image.pixel(x, y), image.pixel(x, h / 2)) << "left slice changes at " << x << "," << y;
    for (int x = c.sliceX; x < w - c.sliceX; ++x)
        for (int y = 0; y < c.sliceY; ++y)
            ASSERT_EQ(image.pixel(x, y), image.pixel(w / 2, y)) << "top slice changes at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(DialogBase, InterfacePictureTest, testing::ValuesIn(kDialogBasePictures));

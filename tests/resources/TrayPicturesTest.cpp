// The tray's pictures: their sizes, and tile faces that fill the middle slice their sheet
// stretches over the tile, in a colour of each kind's own.

#include <set>

#include <QImage>

#include "tests/resources/InterfacePictureCase.h"

namespace {

const InterfacePictureCase kTrayPictures[] = {
    {":/img/node_tray_bg.png", 64, 64, 16, 16},
    {":/img/tray_prev_overlay.png", 96, 96, 0, 0},
    {":/img/traynode_encloser.png", 300, 154, 0, 0},
    {":/img/traynode_encloser_button.png", 72, 148, 0, 0},
    {":/img/traynode_encloser_button_high.png", 72, 148, 0, 0},
    {":/img/traynode.png", 184, 130, 0, 0},
    {":/img/traynodesel.png", 184, 130, 0, 0},
    {":/img/traynode_camera.png", 184, 130, 0, 0},
    {":/img/traynode_combo.png", 200, 130, 0, 0},
    {":/img/traynodesel_combo.png", 200, 130, 0, 0},
    {":/img/traynode_selector.png", 198, 130, 0, 0},
    {":/img/traynode_selector_sel.png", 198, 130, 0, 0},
    {":/img/traynodeclosebutton.png", 26, 26, 0, 0},
    {":/img/traynodeclosebuttondown.png", 26, 26, 0, 0},
    {":/img/traynodedisablebutton.png", 26, 26, 0, 0},
    {":/img/traynodedisablebuttonhigh.png", 26, 26, 0, 0},
    {":/img/traynodeenablebutton.png", 26, 26, 0, 0},
    {":/img/traynodepinbutton.png", 26, 26, 0, 0},
    {":/img/traynodepinbuttondown.png", 26, 26, 0, 0},
    {":/img/traynodepinbuttonhigh.png", 26, 26, 0, 0},
};

QImage picture(const char* path)
{
    return QImage(QString::fromUtf8(path)).convertToFormat(QImage::Format_ARGB32);
}

// The face colour: the middle of the part of the middle slice the face takes.
QRgb faceFill(const QImage& image)
{
    return image.pixel(40 + 30, image.height() / 2);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Tray, InterfacePictureTest, testing::ValuesIn(kTrayPictures));

// Sheets cut the faces at 20 40 20 40 and give no border widths, so the middle slice is
// all a tile shows: the face's rim runs along its edges, and nothing lies outside it.
TEST(TrayPictures, TileFacesFillTheMiddleSliceAndDifferByKind)
{
    const char* faces[] = {":/img/traynode.png",           ":/img/traynode_camera.png",
                           ":/img/traynode_selector.png",  ":/img/traynode_combo.png",
                           ":/img/traynodesel.png",        ":/img/traynode_selector_sel.png",
                           ":/img/traynodesel_combo.png"};
    std::set<QRgb> fills;
    for (const char* path : faces) {
        const QImage image = picture(path);
        ASSERT_FALSE(image.isNull()) << path;
        const int h = image.height();
        const QRgb fill = faceFill(image);
        EXPECT_EQ(qAlpha(fill), 255) << path;
        fills.insert(fill);
        // Outside the middle slice: clear.
        for (const QPoint p : {QPoint(20, h / 2), QPoint(image.width() - 20, h / 2), QPoint(70, 10),
                               QPoint(70, h - 10)})
            EXPECT_EQ(qAlpha(image.pixel(p)), 0) << path << " at " << p.x() << "," << p.y();
        // The rim along the middle slice's left and top edges, unlike the fill.
        EXPECT_EQ(qAlpha(image.pixel(41, h / 2)), 255) << path;
        EXPECT_NE(image.pixel(41, h / 2), fill) << path;
        EXPECT_NE(image.pixel(70, 21), fill) << path;
    }
    EXPECT_EQ(fills.size(), 7u);  // every kind and state at a glance
}

// A mask's tongue and a nested tile's second card fill the extra width on the right.
TEST(TrayPictures, MasksAndNestedTilesShowTheirExtraWidth)
{
    for (const char* path : {":/img/traynode_selector.png", ":/img/traynode_combo.png"}) {
        const QImage image = picture(path);
        const int rightOfFace = 40 + int((image.width() - 80) * 92.0 / (image.width() == 198 ? 99 : 100));
        EXPECT_EQ(qAlpha(image.pixel(rightOfFace + 4, image.height() / 2)), 255) << path;
    }
    // A plain tile's face reaches the middle slice's right edge.
    const QImage plain = picture(":/img/traynode.png");
    EXPECT_EQ(qAlpha(plain.pixel(184 - 42, 65)), 255);
}

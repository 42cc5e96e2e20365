// The real program heals a blemish as a new user does it: the panel's "Spot Heal" button
// shows the round blue brush over the photo, and a click on a dark dot on a flat field
// leaves the field there, with the pixels 50 pixels away as they were.

#include <cstdlib>
#include <sstream>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ProgramScript.h"
#include "tests/screenshots/ShotPixels.h"
#include "tests/support/TempFolder.h"

using testsupport::countPixels;
using testsupport::readFile;
using testsupport::shot;
using testsupport::TempFolder;

namespace {

int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

TEST(ProgramSpotHeal, AClickOnADarkDotHealsItAndLeavesTheFieldAround)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_spotheal.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");
    std::istringstream said(readFile(folder / "dot"));
    int x = 0, y = 0;
    said >> x >> y;
    const QImage before = shot(folder, "before.png");
    const QImage brush = shot(folder, "brush.png");
    const QImage healed = shot(folder, "healed.png");
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(healed.isNull());
    const QRgb field = qRgb(120, 140, 160);

    EXPECT_LT(qGray(before.pixel(x, y)), 40);
    EXPECT_LE(distance(healed.pixel(x, y), field), 3);
    const QRect spot(x - 4, y - 4, 9, 9);
    EXPECT_EQ(countPixels(healed, spot, [&](QRgb c) { return distance(c, field) <= 3; }), 81);
    // Fifty pixels away in every direction nothing changed.
    for (const QPoint d : {QPoint(50, 0), QPoint(-50, 0), QPoint(0, 50), QPoint(0, -50), QPoint(36, 36), QPoint(-36, -36)})
        EXPECT_LE(distance(healed.pixel(x + d.x(), y + d.y()), before.pixel(x + d.x(), y + d.y())), 1) << d.x() << "," << d.y();

    // The brush: a thin blue ring of radius 14 about the pointer, 120 pixels right of the dot.
    const QPoint pointer(x + 120, y);
    const QRect ring(pointer.x() - 16, pointer.y() - 16, 33, 33);
    EXPECT_GE(countPixels(brush, ring, [](QRgb c) { return qRed(c) < 95 && qBlue(c) > 150; }), 20);
    EXPECT_LE(distance(brush.pixel(pointer), field), 3);  // no fill inside
}

#pragma once
// Test helpers of the whole-program runs: reading a screenshot a script wrote, and
// counting the pixels of its area that pass a test.

#include <QImage>
#include <QRect>
#include <QString>

#include "tests/support/TempFolder.h"

namespace testsupport {

// The screenshot `name` of the run's folder, as 32-bit RGB.
inline QImage shot(const TempFolder& folder, const char* name)
{
    return QImage(QString::fromStdString(folder / name)).convertToFormat(QImage::Format_RGB32);
}

template <typename Test>
int countPixels(const QImage& shot, const QRect& area, Test test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(shot.pixel(x, y)) ? 1 : 0;
    return n;
}

}  // namespace testsupport

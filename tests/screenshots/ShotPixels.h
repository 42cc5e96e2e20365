#pragma once
// Test helper: counting the pixels of a screenshot's area that pass a test.

#include <QImage>
#include <QRect>

namespace testsupport {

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

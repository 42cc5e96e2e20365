// The preset Quicklook's section icons beside each title: a triangle pointing down while
// the section is open, to the right while it is closed (16 x 16 on screen).

#include "InterfacePictures.h"

#include <QPainterPath>

namespace pictures {
namespace {

void drawSectionArrow(QPainter& p, bool open)
{
    QPainterPath arrow;
    if (open) {
        arrow.moveTo(6, 10);
        arrow.lineTo(26, 10);
        arrow.lineTo(16, 23);
    } else {
        arrow.moveTo(10, 6);
        arrow.lineTo(23, 16);
        arrow.lineTo(10, 26);
    }
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(255, 255, 255, 200));
}

void sectionOpen(QPainter& p) { drawSectionArrow(p, true); }
void sectionClosed(QPainter& p) { drawSectionArrow(p, false); }

const PictureGroup previewChooser{
    {"preview_chooser_collapse.png", 32, 32, sectionOpen},
    {"preview_chooser_uncollapse.png", 32, 32, sectionClosed},
};

}  // namespace
}  // namespace pictures

// The preset Quicklook's section icons beside each title: a triangle pointing down while
// the section is open, to the right while it is closed (16 x 16 on screen).

#include "InterfacePictures.h"

namespace pictures {
namespace {

const QColor kArrow(255, 255, 255, 200);

void sectionOpen(QPainter& p) { drawChevron(p, true, 32, kArrow); }
void sectionClosed(QPainter& p) { drawChevron(p, false, 32, kArrow); }

const PictureGroup previewChooser{
    {"preview_chooser_collapse.png", 32, 32, sectionOpen},
    {"preview_chooser_uncollapse.png", 32, 32, sectionClosed},
};

}  // namespace
}  // namespace pictures

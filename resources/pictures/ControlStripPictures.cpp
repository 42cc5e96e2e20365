// The picture of the control strip: the small frame behind each control's caption.

#include "InterfacePictures.h"

namespace pictures {
namespace {

// Cut at 4/4 behind a caption; the rounding stays inside 4.
void controlLabelBackground(QPainter& p)
{
    drawFrame(p, 24, 24, 0.5, 3, 1.5, tone::entryFill, tone::rim);
}

const PictureGroup controlStrip{
    {"control_label_bg.png", 24, 24, controlLabelBackground},
};

}  // namespace
}  // namespace pictures

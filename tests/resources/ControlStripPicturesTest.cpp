// The caption frame of the control strip, cut at 4 pixels on every side.

#include "tests/resources/InterfacePictureCase.h"

namespace {

const InterfacePictureCase kControlStripPictures[] = {
    {":/img/control_label_bg.png", 24, 24, 4, 4},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(ControlStrip, InterfacePictureTest, testing::ValuesIn(kControlStripPictures));

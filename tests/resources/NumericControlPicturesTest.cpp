// The slider's pictures and the chooser button's "...": the slider geometry is computed
// from these sizes (a 28 x 46 handle drawn 14 x 23 gives the handle row at h - 27).

#include "tests/resources/InterfacePictureCase.h"

namespace {

const InterfacePictureCase kNumericControlPictures[] = {
    {":/img/slider_bg.png", 272, 104, 100, 40},
    {":/img/slider_tickmark.png", 28, 46, 0, 0},
    {":/img/slider_handle.png", 28, 46, 0, 0},
    {":/img/button_ellipsis.png", 40, 24, 0, 0},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(NumericControls, InterfacePictureTest, testing::ValuesIn(kNumericControlPictures));

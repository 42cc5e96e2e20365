// The dropper button's two pictures and the hue handle: the chooser fixes the dropper
// at 22 x 22 from a 90-pixel picture, the editor's handle area is 30 x 18.

#include "tests/resources/InterfacePictureCase.h"

namespace {

const InterfacePictureCase kColorAndCurvePictures[] = {
    {":/img/dropperButton.png", 90, 90, 0, 0},
    {":/img/dropperButtonActive.png", 90, 90, 0, 0},
    {":/img/hue_handle.png", 60, 36, 0, 0},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(ColorAndCurve, InterfacePictureTest, testing::ValuesIn(kColorAndCurvePictures));

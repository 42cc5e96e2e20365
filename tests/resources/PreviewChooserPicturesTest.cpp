// The preset Quicklook's section icons, stored at twice their 16 x 16 size.

#include "tests/resources/InterfacePictureCase.h"

namespace {

const InterfacePictureCase kPreviewChooserPictures[] = {
    {":/img/preview_chooser_collapse.png", 32, 32, 0, 0},
    {":/img/preview_chooser_uncollapse.png", 32, 32, 0, 0},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(PreviewChooser, InterfacePictureTest, testing::ValuesIn(kPreviewChooserPictures));

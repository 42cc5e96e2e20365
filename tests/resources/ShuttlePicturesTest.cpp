// The timeline control's pictures: the track and the time bubble are frames cut at the
// slices their sheets give; the handle and the brackets are shown at half their size.

#include "tests/resources/InterfacePictureCase.h"

namespace {

const InterfacePictureCase kShuttlePictures[] = {
    {":/img/shuttle_bg.png", 400, 72, 100, 16},
    {":/img/shuttle_handle.png", 24, 56, 0, 0},
    {":/img/shuttle_handle_left.png", 16, 56, 0, 0},
    {":/img/shuttle_handle_right.png", 16, 56, 0, 0},
    {":/img/shuttle_time_bg.png", 200, 80, 32, 32},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Shuttle, InterfacePictureTest, testing::ValuesIn(kShuttlePictures));

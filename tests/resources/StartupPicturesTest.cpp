// The start-up card's pictures: five backgrounds of one size (the card is half of it),
// the logo, the load button's two faces, and the scroll handle.

#include "tests/resources/InterfacePictureCase.h"

namespace {

const InterfacePictureCase kStartupPictures[] = {
    {":/img/startup_bg_1.png", 1280, 880, 0, 0},
    {":/img/startup_bg_2.png", 1280, 880, 0, 0},
    {":/img/startup_bg_3.png", 1280, 880, 0, 0},
    {":/img/startup_bg_4.png", 1280, 880, 0, 0},
    {":/img/startup_bg_5.png", 1280, 880, 0, 0},
    {":/img/startup_logo.png", 720, 200, 0, 0},
    {":/img/startup_loadphoto.png", 320, 240, 0, 0},
    {":/img/startup_loadphoto_high.png", 320, 240, 0, 0},
    {":/img/scroller_handle.png", 18, 18, 0, 0},
    {":/img/down_arrow.png", 24, 24, 0, 0},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Startup, InterfacePictureTest, testing::ValuesIn(kStartupPictures));

// The main window's pictures: the mini buttons' face is a frame cut at 8 (drawn into
// the buttons' 4-pixel borders); the glyphs fit the 22-pixel buttons at half size.

#include "tests/resources/InterfacePictureCase.h"

namespace {

const InterfacePictureCase kMainWindowPictures[] = {
    {":/img/ly_icon.png", 256, 256, 0, 0},
    {":/img/main_bg.png", 64, 64, 0, 0},
    {":/img/panels_single_inactive.png", 48, 40, 0, 0},
    {":/img/panels_single_active.png", 48, 40, 0, 0},
    {":/img/panels_vertical_inactive.png", 48, 40, 0, 0},
    {":/img/panels_vertical_active.png", 48, 40, 0, 0},
    {":/img/panels_horizontal_inactive.png", 48, 40, 0, 0},
    {":/img/panels_horizontal_active.png", 48, 40, 0, 0},
    {":/img/mini_button_bg.png", 32, 32, 8, 8},
    {":/img/minib_icon_hide_p.png", 36, 36, 0, 0},
    {":/img/minib_icon_show_p.png", 36, 36, 0, 0},
    {":/img/minib_icon_hide_t.png", 36, 36, 0, 0},
    {":/img/minib_icon_show_t.png", 36, 36, 0, 0},
    {":/img/minib_icon_visible.png", 36, 36, 0, 0},
    {":/img/minib_icon_search.png", 36, 36, 0, 0},
    {":/img/minib_icon_previous_preset.png", 36, 36, 0, 0},
    {":/img/minib_icon_next_preset.png", 36, 36, 0, 0},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(MainWindow, InterfacePictureTest, testing::ValuesIn(kMainWindowPictures));

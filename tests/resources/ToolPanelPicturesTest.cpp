// The side panel's pictures: their sizes, which the rows, headers and the panel's
// geometry are laid out by.

#include "tests/resources/InterfacePictureCase.h"

namespace {

// Each row gives a resource path, its width and height in pixels, then two slice cuts. Only the
// four stretched backgrounds have cuts, each a quarter of the side, as 20 of 80 for the
// Quicklook's; pictures with 0, 0 are not cut.
const InterfacePictureCase kToolPanelPictures[] = {
    {":/img/toolpanelbg.png", 64, 64, 16, 16},
    {":/img/panel_button_bg.png", 32, 32, 8, 8},
    {":/img/panel_header_bg.png", 32, 32, 8, 8},
    {":/img/quicklook_bg.png", 80, 80, 20, 20},
    {":/img/panel_button_plus_low.png", 36, 36, 0, 0},
    {":/img/panel_button_plus_high.png", 36, 36, 0, 0},
    {":/img/panel_button_star_low.png", 40, 40, 0, 0},
    {":/img/panel_button_collapse_w.png", 20, 20, 0, 0},
    {":/img/panel_button_uncollapse_w.png", 20, 20, 0, 0},
    {":/img/mini_icon_menu.png", 36, 36, 0, 0},
    {":/img/mini_icon_menu_dim.png", 36, 36, 0, 0},
    {":/img/tools_icon_favorites.png", 40, 40, 0, 0},
    {":/img/tools_icon_basics.png", 40, 40, 0, 0},
    {":/img/tools_icon_light.png", 40, 40, 0, 0},
    {":/img/tools_icon_color.png", 40, 40, 0, 0},
    {":/img/tools_icon_photographic.png", 40, 40, 0, 0},
    {":/img/tools_icon_selectors.png", 40, 40, 0, 0},
    {":/img/tools_icon_borders.png", 40, 40, 0, 0},
    {":/img/tools_icon_utility.png", 40, 40, 0, 0},
};

}  // namespace

// Each row runs as its own test, numbered by its position, so inserting a row renumbers the tests
// after it.
INSTANTIATE_TEST_SUITE_P(ToolPanel, InterfacePictureTest, testing::ValuesIn(kToolPanelPictures));

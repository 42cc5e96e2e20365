// The list chooser's, the tabs' and the close buttons' pictures: the tab faces and the
// open list are frames cut at the slices their sheets give.

#include "tests/resources/InterfacePictureCase.h"

namespace {

const InterfacePictureCase kListAndTabPictures[] = {
    {":/img/traylistbg.png", 64, 64, 20, 20},
    {":/img/list_chooser_arrow.png", 24, 18, 0, 0},
    {":/img/tab_active_h.png", 80, 56, 20, 20},
    {":/img/tab_inactive_h.png", 40, 56, 10, 10},
    {":/img/tab_active.png", 46, 80, 20, 20},
    {":/img/tab_inactive.png", 46, 40, 10, 10},
    {":/img/minib_icon_del.png", 36, 36, 0, 0},
    {":/img/mini_icon_close.png", 36, 36, 0, 0},
    {":/img/mini_icon_cancel.png", 36, 36, 0, 0},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(ListsAndTabs, InterfacePictureTest, testing::ValuesIn(kListAndTabPictures));

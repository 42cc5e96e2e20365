// The lists-and-windows page: a list chooser with its long list open, a column of
// vertical tabs and a sub-window with a title.

#include <string>

#include <QTimer>

#include "desktop_only/DMListChooser.h"
#include "desktop_only/DMSubWindow.h"
#include "desktop_only/DMTabBar.h"
#include "tests/gallery/Gallery.h"
#include "tests/gallery/ListGallery.h"

namespace gallery::lists {
namespace {

void build(QWidget* backdrop)
{
    auto* chooser = new DMListChooser(backdrop);
    chooser->move(kChooserAt);
    chooser->resize(kChooserSize);
    chooser->list()->maximumHeight = kListMaximumHeight;
    GrowStringArray items;
    for (int i = 0; i < kChooserItems; ++i)
        items.push(GrowString(("Choice " + std::to_string(i)).c_str()));
    chooser->setItems(items, 0);
    chooser->show();
    // Open it once the page is on screen, as a press would.
    QTimer::singleShot(100, chooser, [chooser] { chooser->mainButtonPressed(); });

    for (int i = 0; i < 3; ++i) {
        auto* tab = new DMTabButton(i, backdrop, kTabTitles[i], 1);
        tab->setActive(i == 0);
        tab->move(kTabsAt.x(), kTabsAt.y() + i * kTabStep);
        tab->show();
    }

    auto* window = new DMSubWindow(backdrop, "Histogram");
    window->setGeometry(kSubWindow);
    window->show();
}

const Page page("lists", build);

}  // namespace
}  // namespace gallery::lists

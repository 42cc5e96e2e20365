// The dialog page: the dialog base's buttons and sheets.

#include <QPixmap>
#include <QPushButton>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/StyleSheets.h"
#include "tests/gallery/DialogGallery.h"
#include "tests/gallery/Gallery.h"

namespace gallery::dialogs {
namespace {

void build(QWidget* backdrop)
{
    auto* plain = new QPushButton("Cancel", backdrop);
    applyStyleSheet(plain, pushButtonStyleSheet(false));
    plain->setGeometry(kPlainButton);
    plain->show();
    auto* highlighted = new QPushButton("Show Location", backdrop);
    applyStyleSheet(highlighted, pushButtonStyleSheet(true));
    highlighted->setGeometry(kHighlightedButton);
    highlighted->show();

    auto* newTab = new DMPushButton(backdrop);
    newTab->setPixmaps(new QPixmap(":/img/new_tab_button.png"), new QPixmap(":/img/new_tab_button_down.png"),
                       true, true);
    newTab->move(kPictureButtonAt);
    newTab->show();
}

const Page page("dialogs", build);

}  // namespace
}  // namespace gallery::dialogs

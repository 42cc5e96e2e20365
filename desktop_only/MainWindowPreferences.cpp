// "Preferences...": the window with the two colour-management choices.

#include <QStyle>

#include "desktop_only/MainWindow.h"
#include "desktop_only/XmlPreferencesWindow.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"

namespace {

// Discards the previous preferences window, builds a new one from the shared preferences document,
// and adds a colour space choice and a check box, each named by its preference key. The style
// sheet below is applied once the rows exist, and only then is the window laid out and shown.
const char* const kPreferencesSheet =
    "QPushButton {color:#ffffff; border-radius:4px; background-color: #646464; padding-left:15px; "
    "padding-right:15px; height:28px;}"
    "QPushButton::pressed { background-color: #545454;}"
    "QComboBox {color:#ffffff; border-radius:4px; background-color: #646464; padding-left:15px; "
    "padding-right:15px; height:24px;}"
    "QComboBox::drop-down {border:0px; subcontrol-origin: padding; subcontrol-position: top right; width: 0px; "
    "padding-right:10px; padding-left:0px;}"
    "QComboBox::down-arrow {image: url(:/img/down_arrow.png)}"
    "QComboBox QAbstractItemView { border: 0px; background-color: #000000;}";

}  // namespace

// Built afresh from the stored values each time: every change was saved when made.
void MainWindow::openPreferences()
{
    // Deleting a null pointer does nothing, so no test is needed when there is no window yet.
    delete preferencesWindow;
    preferencesWindow = new XmlPreferencesWindow(this, preferencesDocument);
    preferencesWindow->addChoice(GrowString("WorkingColorProfile"), colorSpaceChoiceTexts(), 2,
                                 GrowString("Working Color Space (Photos)"));
    preferencesWindow->addCheckBox(GrowString("ColorProfileBakeImport"), true,
                                   GrowString("Convert Color Space On Load (Photos)"));
    preferencesWindow->setStyleSheet(QString::fromUtf8(kPreferencesSheet));
    // Unpolish followed by polish makes Qt work out the window's style again with the new sheet.
    preferencesWindow->style()->unpolish(preferencesWindow);
    preferencesWindow->style()->polish(preferencesWindow);
    // The sheet sets heights and paddings, so the rows are laid out after it is in force.
    preferencesWindow->layoutRows();
    preferencesWindow->show();
    preferencesWindow->raise();
}

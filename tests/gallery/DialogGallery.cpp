// The dialog page: the standard dialogs, a message box and a form in the dark look.

#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MessageBoxes.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/qt/MultiData.h"
#include "tests/gallery/DialogGallery.h"
#include "tests/gallery/Gallery.h"

namespace gallery::dialogs {
namespace {

// The form's records live as long as the page.
struct FormRecords {
    MultiData width{"Width"};
    MultiData height{"Height"};
    MultiData seconds{"Seconds per photo"};
    MultiData fade{"Transition"};
    MultiData advanced{"Advanced"};
    MultiData quality{"Quality"};

    // Each limited record takes its value first, then the lowest and highest allowed, as 1920
    // within 16 to 8192.
    FormRecords()
    {
        width.setIntWithLimits(1920, 16, 8192);
        height.setIntWithLimits(1080, 16, 8192);
        seconds.setDoubleWithLimits(2.5, 0.1, 60);
        fade.setStringArray({"None", "Cross Fade", "Fade To Black"}, 1);
        // The same text stands in quality.sections below; rename both together, or the record no
        // longer names this header.
        advanced.value = MultiData::SectionHeader{"Advanced", false};
        quality.setIntWithLimits(90, 1, 100);
        quality.sections = {"Advanced"};
    }
};

void build(QWidget* backdrop)
{
    // Static because the dialog is given its address and stays open after build() has returned; a
    // local would leave it a dangling pointer.
    static GrowString presetName("Warm Evening");
    auto* dialog = new DialogWindow("Choose Preset Name", "Enter a name for the new preset.", "OK", "Cancel",
                                    backdrop, "Name", &presetName);
    dialog->setInputMaxLength(26);
    dialog->move(kDialogWindowAt);
    dialog->show();

    QMessageBox* box = createMessageBox(backdrop, "The shortcut Ctrl+B is used by \"Blur\".\nAssign it here instead?",
                                        "Assign Shortcut", {"Assign", "Cancel"});
    box->move(kMessageBoxAt);
    box->show();

    // The form holds pointers to these records while the event loop runs, so they have to outlive
    // this function.
    static FormRecords records;
    QDialog* form = createMultiDataDialog(backdrop, "Slideshow",
                                          {&records.width, &records.height, &records.seconds, &records.fade,
                                           &records.advanced, &records.quality},
                                          "OK", "Cancel");
    form->move(kFormDialogAt);
    form->show();

    // Passed by address like the preset name, and static for the same reason.
    static GrowString note("A note kept with the photo.");
    auto* text = new DialogWindowTextField("Edit Text", "Text", backdrop, &note, "OK", "Cancel");
    text->move(kTextFieldAt);
    text->show();

    auto* plain = new QPushButton("Cancel", backdrop);
    // The flag is all that differs between the two sheets: false for the plain button, true for
    // the highlighted one.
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
    // The text has to be in place before tooltipTimerFired() below shows the label.
    newTab->setTooltipText("Opens a new, empty document tab.");
    newTab->show();
    newTab->tooltipTimerFired();  // the help label, without waiting for a pointer

    auto* menu = new QMenu(backdrop);
    applyStyleSheet(menu, floatingMenuStyleSheet());
    menu->addAction("Copy Color");
    menu->addAction("Paste Color")->setEnabled(false);
    menu->addSeparator();
    menu->addAction("Reset");
    // popup() returns at once, where exec() would block build() and keep the program from reaching
    // its event loop. It takes screen coordinates, which equal the backdrop's because that window
    // is placed at 0, 0.
    menu->popup(kMenuAt);
}

// Constructed before main() looks the page up by this name; the map is created on first use, so
// the order in which the pages' files are initialised does not matter.
const Page page("dialogs", build);

}  // namespace
}  // namespace gallery::dialogs

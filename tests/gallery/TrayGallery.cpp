// The tray page: trays of tiles of every kind, a nested tile being edited, bypass and a
// tray too long for its width.

#include <QKeySequence>
#include <QShortcut>

#include "desktop_only/TrayNode.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoStack.h"
#include "mods/ImageModCompound.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/photographic/ImageModBlur.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ImageModToneCurve.h"
#include "mods/utility/ImageModBorderPlain.h"
#include "tests/gallery/Gallery.h"
#include "tests/gallery/TrayGallery.h"
#include "tests/support/TrayFixture.h"

namespace gallery::trays {
namespace {

// The tray is shown while still empty and its tiles are added afterwards. The backdrop owns it, so
// the pointer is only for filling it.
TrayWidget* makeTray(QWidget* backdrop, const QRect& place)
{
    auto* tray = new TrayWidget(backdrop);
    tray->setGeometry(place);
    tray->show();
    return tray;
}

// Takes over mod: pass a fresh object from new and do not use it afterwards, since it is deleted
// as soon as the tray has been given it.
void add(TrayWidget* tray, ImageMod* mod)
{
    tray->addModToTray(mod, false);
    delete mod;
}

void build(QWidget* backdrop)
{
    TrayWidget* stack = makeTray(backdrop, kStackTray);
    // A camera look first: its own face tells where it went after a drag.
    add(stack, new testsupport::TestCameraStyle());
    add(stack, new ImageModContrast());
    add(stack, new ImageModSaturation());
    add(stack, new ImageModToneCurve());
    add(stack, new ImageModBorderPlain());
    // Undo as the main window's "Undo" does it.
    auto* undo = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Z")), backdrop);
    // With this context the keys work whichever window of the program has the focus, not just the
    // backdrop.
    undo->setContext(Qt::ApplicationShortcut);
    // Naming the tray as the receiver ends the connection when the tray is destroyed, so the
    // captured pointer is never used after that.
    QObject::connect(undo, &QShortcut::activated, stack, [stack] {
        stack->undoStack()->undo();
        emit stack->trayAdjusted();
    });

    TrayWidget* kinds = makeTray(backdrop, kKindsTray);
    add(kinds, new ImageModGradientSelector());
    add(kinds, new ImageModBlur(10.0f));
    auto* nested = new ImageModCompound(GrowString("Nested Tile"));
    // The children go in before add(), which deletes the compound.
    nested->children.push(new ImageModExposure());
    nested->children.push(new ImageModContrast());
    add(kinds, nested);
    add(kinds, new ImageModSaturation());
    add(kinds, new ImageModToneCurve());
    add(kinds, new ImageModBorderPlain());
    // Tiles count from 0 in the order added, and a compound counts once whatever it holds: mask 0,
    // blur 1, nested 2, saturation 3, tone curve 4, border 5.
    kinds->tiles().items[3]->setSelected(true);
    kinds->setNodeEnabled(4, false);
    kinds->tiles().items[5]->pinButtonPressed();

    TrayWidget* inside = makeTray(backdrop, kNestedTray);
    add(inside, new ImageModExposure());
    auto* group = new ImageModCompound(GrowString("Group"));
    group->children.push(new ImageModContrast());
    group->children.push(new ImageModSaturation());
    add(inside, group);
    add(inside, new ImageModBorderPlain());
    // Tile 1 is the group. It is entered last, once the border has joined the outer level.
    inside->enterNested(inside->tiles().items[1]);

    TrayWidget* bypassed = makeTray(backdrop, kBypassTray);
    add(bypassed, new ImageModExposure());
    add(bypassed, new ImageModContrast());
    add(bypassed, new ImageModBorderPlain());
    bypassed->setBypass(true);

    TrayWidget* longTray = makeTray(backdrop, kLongTray);
    for (int i = 0; i < 30; ++i)
        add(longTray, new ImageModExposure());
}

// The name is what the command line must give to show this page.
const Page page("tray", build);

}  // namespace
}  // namespace gallery::trays

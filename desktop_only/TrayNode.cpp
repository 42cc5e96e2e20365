/*
 * Shows one mod as a clickable tile and turns clicks into signals that carry the tile. The enabled
 * and pinned flags live in the mod, and the update methods read them afresh, so code that writes
 * them directly must call refresh or the matching update method afterwards. Selection is kept in
 * the tile and copied to the mod. Closing is only requested here; a listener has to carry it out.
 * A null mod is accepted and shows as an enabled, unpinned plain tile.
 */
#include "desktop_only/TrayNode.h"

#include <QLabel>
#include <QMouseEvent>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayNodeLabel.h"
#include "mods/ImageMod.h"

namespace {

int kindOf(const ImageMod* mod)
{
    switch (mod ? mod->kind() : KindEffect) {
    case KindCompound: return TrayNode::NestedTile;
    case KindStyle: return TrayNode::CameraTile;
    case KindSelector: return TrayNode::SelectorTile;
    default: return TrayNode::PlainTile;
    }
}

// The sheet of a tile button: its picture, the checked picture, and the hover picture
// only while it offers one.
GrowString buttonSheet(const char* normal, const char* checked, const char* hover)
{
    GrowString sheet = GrowString("QPushButton {") + "background:none;;" + "border-image: url(:/img/" + normal +
                       ".png);" + "border: 0px;" + "}";
    if (checked)
        sheet += GrowString("QPushButton:checked {") + "border-image: url(:/img/" + checked + ".png);" + "}";
    // Hover and checked rules weigh the same in a style sheet, so this later one would win on a
    // checked button. Callers pass null for hover in the state they show as checked.
    if (hover)
        sheet += GrowString("QPushButton:hover {") + "border-image: url(:/img/" + hover + ".png);" + "}";
    return sheet;
}

DMPushButton* makeButton(QWidget* parent, int x, int y, bool checkable)
{
    auto* button = new DMPushButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(checkable);
    button->setGeometry(x, y, TrayNode::buttonSize, TrayNode::buttonSize);
    return button;
}

} // namespace

TrayNode::TrayNode(ImageMod* mod, bool ownsMod, QWidget* parent)
    : QWidget(parent), shownMod(mod), ownsMod(ownsMod)
{
    kind = kindOf(mod);
    // The widths come to 100 for a nested tile, 99 for a selector and 92 for the others.
    extra = kind == NestedTile ? 8 : kind == SelectorTile ? 7 : 0;
    const int width = baseWidth + extra;
    setFixedSize(width, tileHeight);
    setContentsMargins(0, 0, extra, 0);

    background = new QLabel(this);
    background->setGeometry(0, 0, width, tileHeight);
    background->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    caption = new TrayNodeLabel(this);
    caption->setGeometry(0, 0, width, tileHeight);
    // Integer halves: 4 for a nested tile, 3 for a selector.
    caption->setXShift(extra / 2);
    // Presses on the face belong to the tile.
    background->setAttribute(Qt::WA_TransparentForMouseEvents);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);

    closer = makeButton(this, 7, 8, false);
    applyStyleSheet(closer, GrowString("QPushButton {") + "background:none;;" +
                                "border-image: url(:/img/traynodeclosebutton.png);" + "border: 0px;" + "}" +
                                "QPushButton:hover {" + "border-image: url(:/img/traynodeclosebuttondown.png);" + "}");
    // The extra width cancels out, so the buttons sit alike on every kind: disable at 92 - 13 - 8
    // = 71, pin at 71 - 15 = 56.
    const int disableX = width - buttonSize - extra - 8;
    disabler = makeButton(this, disableX, 8, true);
    pinner = makeButton(this, disableX - 12 - 3, 8, true);
    closer->setVisible(!mod || mod->canRemove());
    disabler->setVisible(!mod || mod->canDisable());
    connect(closer, &QPushButton::released, this, &TrayNode::closeButtonPressed);
    connect(disabler, &QPushButton::released, this, &TrayNode::disableButtonPressed);
    connect(pinner, &QPushButton::released, this, &TrayNode::pinButtonPressed);

    setMouseTracking(true);
    // This also clears the selected flag in the mod, so building a new tile for a mod drops its
    // earlier selection. The frame and caption must exist by now, because updateFrame styles both.
    setSelected(false);
    refresh();
}

TrayNode::~TrayNode()
{
    if (ownsMod)
        delete shownMod;
}

void TrayNode::refresh()
{
    caption->setCaption(shownMod ? shownMod->label() : GrowString());
    updateEnableButton();
    updatePinButton();
    updateFrame();
}

void TrayNode::setModEnabled(bool enabled)
{
    // Unlike the disable button, this path emits no signals, so a caller that needs an undo step
    // or a new render must see to it.
    if (!shownMod || shownMod->enabled == enabled)
        return;
    shownMod->enabled = enabled;
    updateEnableButton();
}

void TrayNode::setSelected(bool value)
{
    if (shownMod)
        shownMod->selected = value;
    if (selected != value)
        selected = value;
    updateFrame();
}

void TrayNode::updateEnableButton()
{
    const bool enabled = !shownMod || shownMod->enabled;
    caption->setCaptionOpacity(enabled ? 1.0f : 0.2f);
    applyStyleSheet(disabler, buttonSheet("traynodedisablebutton", "traynodeenablebutton",
                                          enabled ? "traynodedisablebuttonhigh" : nullptr));
    // Checked stands for disabled. Setting it from the mod also overrides the toggle that the
    // checkable button made by itself on the click.
    disabler->setChecked(!enabled);
}

void TrayNode::updatePinButton()
{
    const bool pinned = shownMod && shownMod->pinned;
    applyStyleSheet(pinner, buttonSheet("traynodepinbutton", "traynodepinbuttondown",
                                        pinned ? nullptr : "traynodepinbuttonhigh"));
    pinner->setChecked(pinned);
}

void TrayNode::updateFrame()
{
    GrowString sheet;
    if (selected) {
        // A selected camera tile shares the plain selected frame; its own frame appears only while
        // it is unselected.
        const char* frame = kind == NestedTile     ? "traynodesel_combo"
                            : kind == SelectorTile ? "traynode_selector_sel"
                                                   : "traynodesel";
        sheet = GrowString("border-image: url(:/img/") + frame + ".png) 20 40 20 40;" + "color:#ffffff;" +
                "background:none;";
    } else {
        const char* frame = kind == NestedTile     ? "traynode_combo"
                            : kind == SelectorTile ? "traynode_selector"
                            : kind == CameraTile   ? "traynode_camera"
                                                   : "traynode";
        sheet = GrowString("QWidget {") + "border-image: url(:/img/" + frame + ".png) 20 40 20 40;" +
                "background:none;" + "color:#000000;" + "}";
    }
    applyStyleSheet(background, sheet);
    // The caption is the frame's sibling (a sheet on the frame would paint the frame on
    // the caption too), so it takes the frame's text colour here.
    caption->setTextColor(selected ? QColor(0xff, 0xff, 0xff) : QColor(0x00, 0x00, 0x00));
}

void TrayNode::pinButtonPressed()
{
    if (!shownMod)
        return;
    shownMod->pinned = !shownMod->pinned;
    updatePinButton();
}

void TrayNode::disableButtonPressed()
{
    // Emitted before the flag flips, so that a listener can still record the old state for undo.
    emit nodeEnabledWillChange(this);
    if (shownMod)
        shownMod->enabled = !shownMod->enabled;
    updateEnableButton();
    emit nodeEnabledChanged(this);
}

void TrayNode::closeButtonPressed()
{
    // Listeners connected directly run inside the button's own signal, so the tile must not be
    // destroyed before that signal returns.
    emit nodeCloseRequested(this);
}

void TrayNode::mousePressEvent(QMouseEvent* event)
{
    // Stored before any signal goes out, since listeners read them through the tile.
    lastPressModifiers = event->modifiers();
    lastPressPoint = event->pos();
    if (event->button() == Qt::RightButton) {
        emit nodeRightClicked(this);
        return;
    }
    // The grab keeps the release coming to this tile even when the cursor has left it. Right
    // presses return earlier and never grab.
    grabMouse();
    emit nodePressed(this);
}

void TrayNode::mouseReleaseEvent(QMouseEvent*)
{
    // This runs after a right press too, where there is no grab to release, so nodeReleased can
    // arrive without a nodePressed before it.
    releaseMouse();
    emit nodeReleased(this);
}

void TrayNode::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt delivers the second press of a double click here instead of to mousePressEvent, so it
    // emits no nodePressed and leaves the stored press point as it was.
    emit nodeDoubleClicked(this);
}

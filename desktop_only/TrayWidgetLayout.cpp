// The strip of the tray: its background, the content widget that holds the tiles, the
// bypass overlay, the frame around a nested tile being edited, the scroll bar, and the
// placing of the tiles.

#include "desktop_only/TrayWidget.h"

#include <algorithm>

#include <QLabel>
#include <QResizeEvent>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayNode.h"
#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"
#include "mods/ImageModCompound.h"

namespace {

constexpr int kFirstTileX = 18;        // at the top level
constexpr int kFirstNestedTileX = 24;  // inside the frame of a nested tile
constexpr int kStageGap = 10;

// rebuildTiles compares this with a tile's own kind, so a tile is reused only while it still fits
// its mod; a kind without a case of its own gets a plain tile.
int kindOfMod(const ImageMod* mod)
{
    switch (mod->kind()) {
    case KindCompound: return TrayNode::NestedTile;
    case KindStyle: return TrayNode::CameraTile;
    case KindSelector: return TrayNode::SelectorTile;
    default: return TrayNode::PlainTile;
    }
}

} // namespace

void TrayWidget::buildStrip()
{
    backgroundLabel = new QLabel(this);
    applyStyleSheet(backgroundLabel, GrowString("background:transparent;") + "background-image:none;" +
                                         "border-image: url(:/img/node_tray_bg.png) 16 16 16 16;" +
                                         "border-top: 8px transparent;" + "border-bottom: 8px transparent;" +
                                         "border-right: 8px transparent;" + "border-left: 8px transparent;");
    backgroundLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    content = new QWidget(this);
    content->setGeometry(0, 4, 100, frameHeight);

    // The overlay and the frame are children of content, not of the tray, so they scroll with the
    // tiles and share their coordinates.
    overlay = new QLabel(content);
    applyStyleSheet(overlay, GrowString("border-image: url(:/img/tray_prev_overlay.png) 24 24 24 24;") +
                                 "border-top: 12px transparent;" + "border-bottom: 12px transparent;" +
                                 "border-right: 12px transparent;" + "border-left: 12px transparent;" +
                                 "background:none;");
    overlay->hide();

    encloser = new QLabel(content);
    applyStyleSheet(encloser, GrowString("border-image: url(:/img/traynode_encloser.png) 40 100 40 40;") +
                                  "border-top: 20px transparent;" + "border-bottom: 20px transparent;" +
                                  "border-right: 50px transparent;" + "border-left: 20px transparent;");
    encloser->setGeometry(20, 20, 200, frameHeight);
    encloser->hide();
    exitButton = new DMPushButton(encloser);
    exitButton->setFlat(true);
    exitButton->setFocusPolicy(Qt::NoFocus);
    exitButton->setFixedSize(36, 74);
    applyStyleSheet(exitButton, GrowString("QPushButton {") + "border-image: url(:/img/traynode_encloser_button.png);" +
                                    "border: 0px;" + "background:none;" + "}" + "QPushButton:hover {" +
                                    "border-image: url(:/img/traynode_encloser_button_high.png);" + "}" +
                                    "QPushButton:pressed {" +
                                    "border-image: url(:/img/traynode_encloser_button.png);" + "}");
    connect(exitButton, &QPushButton::clicked, this, &TrayWidget::exitComboButtonPressed);

    scroller = new qtCustomScrollBar(this);
    scroller->setHorizontal(true);
    scroller->setRange(0.0f, 100.0f, 30.0f);
    scroller->hide();
    connect(scroller, &qtCustomScrollBar::scrolled, this, &TrayWidget::scrollerScrolled);
}

// Matches the tiles to edited->children: a tile whose mod and kind still fit is reused, and so
// keeps its selected state and connections, and the rest are made or dropped. Afterwards
// nodes.items[i] shows edited->children.items[i], which the menu commands rely on when they use
// one index for both.
void TrayWidget::rebuildTiles()
{
    // The compound being edited may have left the tray with a mod that was removed.
    if (edited != tray && findCompoundPath(tray, edited).count == 0)
        edited = tray;

    GrowArray<TrayNode*> old = nodes;
    nodes.count = 0;
    for (int32_t i = 0; i < edited->children.count; ++i) {
        ImageMod* mod = edited->children.items[i];
        TrayNode* tile = nullptr;
        for (int32_t k = 0; k < old.count && !tile; ++k)
            if (old.items[k] && old.items[k]->mod() == mod && old.items[k]->tileKind() == kindOfMod(mod)) {
                tile = old.items[k];
                old.items[k] = nullptr;  // one tile shows one child, however often it is listed
                tile->refresh();
            }
        if (!tile) {
            tile = new TrayNode(mod, false, content);
            connectTile(tile);
        }
        nodes.push(tile);
        tile->show();
    }
    placeTiles();

    for (int32_t k = 0; k < old.count; ++k) {
        TrayNode* gone = old.items[k];
        if (!gone)
            continue;
        // mouseMoveEvent goes on using pressedTile, so it must not outlast the tile.
        if (gone == pressedTile)
            pressedTile = nullptr;
        // Later: the tile may be the one whose button or press brought us here.
        gone->hide();
        // The tile lives on until the event loop deletes it, and its signals must not reach the
        // tray in the meantime.
        gone->disconnect(this);
        gone->deleteLater();
    }
    // Tests the whole tray, not edited: emptying a nested tile leaves the name and the modified
    // flag alone.
    if (tray->children.count == 0) {
        name = GrowString();
        modified = false;
    }
}

// Chains the tiles from left to right, each placed from the one before it, then sizes content to
// fit and puts the overlay and the frame around the result. With tiles 100 wide at the top level,
// the first lies at 18 and the second at 18 + 100 - 2 = 116, or at 126 if its stage differs. For
// 116, content becomes 116 + 100 + 20 = 236 wide.
void TrayWidget::placeTiles()
{
    const bool nestedEdit = edited != tray;
    int right = 0;
    int firstEffectX = -1, lastEffectRight = -1;
    for (int32_t i = 0; i < nodes.count; ++i) {
        TrayNode* tile = nodes.items[i];
        int x = nestedEdit ? kFirstNestedTileX : kFirstTileX;
        if (i > 0) {
            const TrayNode* previous = nodes.items[i - 1];
            // A mask's tab lies over the tile it limits.
            x = previous->x() + previous->width() - (previous->tileKind() == TrayNode::SelectorTile ? 9 : 2);
            const int stage = tile->mod() ? tile->mod()->stage() : StageEffect;
            const int previousStage = previous->mod() ? previous->mod()->stage() : StageEffect;
            if (stage != previousStage)
                x += kStageGap;
        }
        tile->move(x, tileY);
        tile->raise();
        right = x + tile->width();
        if (tile->mod() && tile->mod()->stage() == StageEffect) {
            if (firstEffectX < 0)
                firstEffectX = x;
            lastEffectRight = right;
        }
    }

    const int contentWidth = nodes.count > 0 ? std::max(100, right + (nestedEdit ? 56 : 20)) : 100;
    content->resize(contentWidth, frameHeight);
    layoutTray();

    if (firstEffectX >= 0)
        overlay->setGeometry(firstEffectX, tileY, lastEffectRight - firstEffectX, frameHeight - 12);
    else
        overlay->setGeometry(0, tileY, 0, frameHeight - 12);
    // Raising from last to first leaves the leftmost tile on top, so each tile covers the
    // overlapped edge of its right neighbour.
    for (int32_t i = nodes.count - 1; i >= 0; --i)
        nodes.items[i]->raise();
    if (!overlay->isHidden())
        overlay->raise();

    if (nestedEdit) {
        if (nodes.count > 0) {
            // Around the nested tile's effects; a nested tile read from a file may hold
            // only other stages, and then the frame goes around all of its tiles.
            int from = firstEffectX, to = lastEffectRight;
            if (from < 0) {
                from = nodes.items[0]->x();
                to = right;
            }
            // For effects from 24 to 224 the frame starts at 18 and is 242 wide; the 36 wide
            // button then sits at 206 inside it, which is 224 in content, just past the last
            // effect. The 56 spare pixels at the right of content leave room for it.
            encloser->setGeometry(from - 6, -3, to - from + 42, frameHeight);
        } else {
            encloser->setGeometry(0, -3, contentWidth, frameHeight);
        }
        encloser->lower();
        encloser->show();
        exitButton->move(encloser->width() - exitButton->width(), 0);
    } else {
        encloser->hide();
    }
}

void TrayWidget::layoutTray()
{
    const int trayWidth = width();
    const int contentWidth = content->width();
    // Narrow content is centred: 300 in a tray of 500 goes to x 100. Wider content keeps its x
    // here, so the scroll position survives a new layout.
    if (contentWidth < trayWidth)
        content->move(int(float(trayWidth - contentWidth) * 0.5f), content->y());
    scroller->setGeometry(4, content->y() + content->height() - 4, std::max(0, trayWidth - 8), 12);
    if (trayWidth >= contentWidth) {
        scroller->hide();
        return;
    }
    const float overflow = float(contentWidth - trayWidth);
    // In a tray of 400 with content of 1000 the range ends at 600, and the last value is the
    // visible share of it, 0.4 * 600 = 240. Content that fits has returned above, so overflow is
    // greater than zero.
    scroller->setRange(0.0f, overflow, float(trayWidth) / float(contentWidth) * overflow);
    scroller->show();
    scroller->setPosition(float(-content->x()), true);
    scroller->raise();
}

void TrayWidget::scrollerScrolled(float position)
{
    // Content that fits is centred by layoutTray, and a scroll signal must not move it from there.
    if (width() < content->width())
        content->move(int(-position), content->y());
}

void TrayWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    backgroundLabel->setGeometry(0, 0, width(), height());
    // The tiles' places do not depend on the tray's width, so placeTiles need not run.
    layoutTray();
}

/*
 * Paints one row and tracks which part of it the pointer is over. Each paint stores the plus,
 * plus-hit and star rectangles, and mouse moves compare the pointer with them, so hit testing
 * follows the last painted layout. The hover flags set by moves in turn choose the text's
 * brightness, its length and the plus picture. A row may own its mod or only borrow it; a
 * favourites copy borrows the one its source stands for.
 */
#include "desktop_only/DMPanelItemListButton.h"

#include <algorithm>
#include <cstdio>

#include <QMouseEvent>
#include <QPainter>

#include "mods/ImageMod.h"

namespace {

const char* const kRowSheet =
    "QLabel {"
    "background: transparent;"
    "border: 8px transparent;"
    "border-image: url(:/img/panel_button_bg.png) 8 8 8 8;"
    "}";

PanelItemPictures& rowPictures()
{
    return PanelItemPictures::of("list row", kRowSheet, ":/img/panel_button_plus_low.png",
                                 ":/img/panel_button_plus_high.png", ":/img/panel_button_star_low.png");
}

// A picture's drawn size: half its pixel size.
QSize drawnSize(const QPixmap& picture)
{
    return picture.size() / 2;
}

}  // namespace

DMPanelItemListButton::DMPanelItemListButton(const DMString& filePath, QWidget* parent)
    : DMPanelItem(parent), path(filePath)
{
    setUp();
}

DMPanelItemListButton::DMPanelItemListButton(bool owns, ImageMod* rowMod, bool plus, bool canEdit, QWidget* parent)
    : DMPanelItem(parent), ownsMod(owns), mod(rowMod), showPlus(plus), editable(canEdit)
{
    if (mod) {
        label = mod->labelText;
        description = mod->description;
    }
    setUp();
}

// The source must not be null, since its flags are read directly. ownsMod stays false, so deleting
// the copy leaves the mod alone.
DMPanelItemListButton::DMPanelItemListButton(DMPanelItemListButton* source, QWidget* parent)
    : DMPanelItem(parent), mod(resolvedMod(source)), showPlus(source->showPlus), editable(source->editable),
      isFavoriteCopy(true), sourceRow(source)
{
    if (mod) {
        label = mod->labelText;
        description = mod->description;
    }
    setUp();
}

DMPanelItemListButton::~DMPanelItemListButton()
{
    // Only the owning row deletes the mod, so copies must not use their pointer to it once that
    // row is gone.
    if (ownsMod && mod) {
        std::printf("actually deleting the mod with this button\n");
        delete mod;
    }
}

void DMPanelItemListButton::setUp()
{
    rowPictures();
    setFixedHeight(36);
    setStyleSheet(QStringLiteral("font-weight:bold;"));
}

ImageMod* DMPanelItemListButton::resolvedMod(const DMPanelItemListButton* row)
{
    if (!row)
        return nullptr;
    // A copy of a copy of row A takes two steps and ends at A. Each source row on the way must
    // still exist, as the links are plain pointers.
    while (row->isFavoriteCopy && row->sourceRow)
        row = row->sourceRow;
    return row->mod;
}

void DMPanelItemListButton::mouseMoveEvent(QMouseEvent* event)
{
    const bool wasHovered = hovered;
    hovered = true;
    const PlusPicture plus = plusHitRect.contains(event->pos()) ? PlusBright : PlusDim;
    const bool plusChanged = plus != plusPixmap;
    plusPixmap = plus;
    // Sent after plusPixmap has its new value but before starHovered is updated, so a receiver
    // sees the new plus state and the old star state.
    if (plusChanged)
        emit plusHoverChanged(this);
    const bool star = starRect.contains(event->pos());
    const bool starChanged = star != starHovered;
    starHovered = star;
    // The first move after entering repaints even if neither area changed, because hovering
    // brightens the name from grey 215 to 255.
    if (plusChanged || starChanged || !wasHovered)
        update();
    DMPanelItem::mouseMoveEvent(event);
}

void DMPanelItemListButton::leaveEvent(QEvent* event)
{
    // Resets the plus without emitting plusHoverChanged; that signal comes from moves only.
    plusPixmap = PlusNone;
    hovered = false;
    starHovered = false;
    update();
    DMPanelItem::leaveEvent(event);
}

void DMPanelItemListButton::mousePressEvent(QMouseEvent* event)
{
    // Handled here and accepted, so a right press neither reaches the button's own press handling
    // nor goes on to the parent.
    if (event->button() == Qt::RightButton) {
        emit buttonRightClicked(this);
        event->accept();
        return;
    }
    DMPanelItem::mousePressEvent(event);
}

void DMPanelItemListButton::paintEvent(QPaintEvent*)
{
    PanelItemPictures& pictures = rowPictures();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(rect(), pictures.frameAt(size()));

    const bool pressed = isDown();
    const QSize plusSize = drawnSize(pictures.first);
    plusRect = QRect(width() - 10 - plusSize.width(), (height() - plusSize.height()) / 2, plusSize.width(),
                     plusSize.height());
    // Easier to hit than the picture: in a 200 x 36 row with a 16-pixel plus, the plus starts at x
    // 174 and the hit area covers everything from there to the right edge, at full height.
    plusHitRect = QRect(plusRect.left(), 0, width() - plusRect.left(), height());

    // A name too long for the row ends in an ellipsis 4 pixels before the plus while the
    // plus shows, else 10 pixels before the row's end (as far as the plus would reach), so
    // a long effect name such as "Shadows/Highlights" shows whole until the pointer brings
    // up the plus over its end.
    const bool plusShows = showPlus && plusPixmap != PlusNone;
    const int textX = mod ? 30 : 9;
    const int textEnd = plusShows ? plusRect.left() - 4 : width() - 10;
    const QString name = mod ? QString::fromUtf8(mod->labelText.c_str()) : QString::fromStdString(path.fileName());
    // In that same row a mod's name has 170 - 30 = 140 pixels while the plus shows and 190 - 30 =
    // 160 otherwise. In a very narrow row the difference turns negative and is held at 0.
    const QString text = painter.fontMetrics().elidedText(name, Qt::ElideRight, std::max(0, textEnd - textX));
    if (!text.isEmpty()) {
        const int grey = hovered ? 255 : 215;
        painter.setPen(QColor(grey, grey, grey));
        painter.setOpacity(pressed ? 0.5 : 1.0);
        painter.drawText(textX, 21, text);
        painter.setOpacity(1.0);
    }

    if (plusShows) {
        const QPixmap& plus = (pressed || plusPixmap == PlusDim) ? pictures.first : pictures.second;
        painter.drawPixmap(plusRect, plus);
    }

    // The third picture serves here only for its size, which gives the star area its extent,
    // centred vertically at x 3.
    const QSize starSize = drawnSize(pictures.third);
    starRect = QRect(3, (height() - starSize.height()) / 2, starSize.width(), starSize.height());
}

/*
 * Shows the current item on a push button and, when pressed, opens a scrolling list of items. The
 * list turns mouse and keys into a hover index and a chosen index and reports them by signals; the
 * chooser checks them against its own items, passes the hover on and closes the list on a choice.
 * Opening copies currentIndex_ into the list, so Escape or the mouse leaving falls back to it. Row
 * positions come from measureItems, which must run after the items change and before updateScroll.
 */
#include "desktop_only/DMListChooser.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"

DMListChooserList::DMListChooserList(QWidget* parent) : QLabel(parent), scrollBar_(new qtCustomScrollBar(this))
{
    GrowString sheet("QWidget {");
    sheet += "border-image: url(:/img/traylistbg.png) 20 20 20 20;";
    sheet += "border-top: 10px transparent;";
    sheet += "border-bottom: 10px transparent;";
    sheet += "border-right: 10px transparent;";
    sheet += "border-left: 10px transparent;";
    sheet += "background:none;;";
    sheet += "}";
    applyStyleSheet(this, sheet);
    setAttribute(Qt::WA_MouseTracking);
    connect(scrollBar_, &qtCustomScrollBar::scrolled, this, [this](float position) {
        // The bar's position grows from 0 as the list scrolls down, while scrollOffset is added to
        // the row positions: 30 becomes -30.
        scrollOffset = -int(position);
        update();
    }, Qt::DirectConnection);
}

bool DMListChooserList::hasSeparatorGap() const
{
    // The line is drawn above item separatorIndex, which needs an item before it and one after:
    // with 5 items, 1 to 3 qualify.
    return separatorIndex >= 1 && separatorIndex <= items.count - 2;
}

// Fills itemTops with one entry more than there are items, so row i spans entries i to i + 1. The
// gap is added after the separator item's top, which makes that item's own row taller: with a top
// margin of 10, rows of 20, a gap of 8 and separatorIndex 1, four items give 10, 30, 58, 78, 98.
// The width never shrinks below the present one.
void DMListChooserList::measureItems()
{
    itemTops.clear();
    int c = topMargin + itemHeight;
    int w = width();
    const QFontMetrics metrics(font());
    for (int32_t i = 0; i < items.count; ++i) {
        if (separatorIndex > 0 && i == separatorIndex + 1)
            c += separatorGap;
        // Logical pixels: the list is laid out in them at every device pixel ratio.
        const int textWidth = metrics.boundingRect(QString::fromUtf8(items.items[i].c_str())).width();
        w = std::max(w, textWidth + leftMargin);
        itemTops.push(c - itemHeight);
        c += itemHeight;
    }
    itemTops.push(c - itemHeight);
    int h = itemTops.items[itemTops.count - 1] + bottomMargin;
    if (maximumHeight > 0 && maximumHeight < h)
        h = maximumHeight;
    resize(w, h);
}

void DMListChooserList::updateScroll(bool keepHoverVisible)
{
    const int h = height();
    if (keepHoverVisible && hoverIndex >= 0 && hoverIndex < itemTops.count) {
        const int t = itemTops.items[hoverIndex];
        const int o = scrollOffset;
        if (o + t > h - itemHeight - bottomMargin)
            scrollOffset = h - t - itemHeight - bottomMargin;
        if (o + t < topMargin)
            scrollOffset = topMargin - t;
    }
    const int contentEnd = itemTops.count > 0 ? itemTops.items[itemTops.count - 1] : 0;
    if (scrollOffset > 0)
        scrollOffset = 0;
    // With a height of 100, a bottom margin of 10 and content ending at 250, the offset runs from
    // 0 to -160; a list sized to its content gets 0.
    const int lowest = h - bottomMargin - contentEnd;
    if (scrollOffset < lowest)
        scrollOffset = lowest;

    scrollBar_->setFixedSize(7, std::max(0, h - topMargin - bottomMargin));
    scrollBar_->move(width() - leftMargin - 3, topMargin);
    // The panels' convention: page = visible / content x overflow, so the handle shows
    // exactly when the list overflows and never outgrows its track.
    const float overflow = float(std::max(0, -lowest));
    const float content = float(h) + overflow;
    const float page = content > 0.0f ? float(h) / content * overflow : 0.0f;
    scrollBar_->setRange(0.0f, overflow, page);
    scrollBar_->setPosition(float(-scrollOffset), false);
}

void DMListChooserList::mousePressEvent(QMouseEvent* event)
{
    chosenIndex = hoverIndex;
    emit itemChosen(hoverIndex);
    event->accept();
}

void DMListChooserList::mouseMoveEvent(QMouseEvent* event)
{
    const int y = event->pos().y();
    int hit = -1;
    // Each row excludes its top and includes its bottom, so neighbours never both match:
    // unscrolled, a row from 10 to 30 takes y from 13 to 32.
    for (int32_t i = 0; i + 1 < itemTops.count && hit < 0; ++i)
        if (scrollOffset + itemTops.items[i] < y - 2 && y - 2 <= scrollOffset + itemTops.items[i + 1])
            hit = i;
    if (hit != hoverIndex) {
        hoverIndex = hit;
        emit hoverItemChanged(hit);
        update();
    }
    // The arrow keys need the focus, and losing it is what closes the list in the chooser's
    // eventFilter.
    setFocus(Qt::OtherFocusReason);
    event->accept();
}

void DMListChooserList::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    if (dy != 0) {
        // Added as double and bounded, so the sum cannot overflow an int. The hovered row is not
        // kept in view, or the wheel would be pulled back to it.
        scrollOffset = int(std::max(-1e9, std::min(1e9, double(scrollOffset) + dy)));
        updateScroll(false);
        update();
    }
    event->accept();
}

void DMListChooserList::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
    switch (event->key()) {
    case Qt::Key_Up:
        hoverIndex = std::max(0, hoverIndex - 1);
        emit hoverItemChanged(hoverIndex);
        updateScroll(true);
        update();
        event->accept();
        break;
    case Qt::Key_Down:
        // From -1 this gives the first item; an empty list also gives 0, which the chooser checks
        // against its count.
        hoverIndex = std::max(0, std::min(items.count - 1, hoverIndex + 1));
        emit hoverItemChanged(hoverIndex);
        updateScroll(true);
        update();
        event->accept();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        chosenIndex = hoverIndex;
        emit itemChosen(hoverIndex);
        event->accept();
        break;
    case Qt::Key_Escape:
        emit itemChosen(chosenIndex);
        event->accept();
        break;
    default:
        break;
    }
}

void DMListChooserList::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (hoverIndex != chosenIndex) {
        hoverIndex = chosenIndex;
        emit hoverItemChanged(chosenIndex);
    }
}

void DMListChooserList::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter p(this);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 255));
    const int w = width();
    const int n = items.count;
    if (hoverIndex >= 0 && hoverIndex + 1 < itemTops.count) {
        int top = scrollOffset + itemTops.items[hoverIndex];
        int rowHeight = itemTops.items[hoverIndex + 1] - itemTops.items[hoverIndex];
        if (hoverIndex == separatorIndex && hasSeparatorGap()) {
            // The gap lies at the top of the separator item's row: in the example at measureItems
            // the row from 30 to 58 is highlighted from 38, and the line is drawn at 34.
            top += separatorGap;
            rowHeight -= separatorGap;
        }
        p.fillRect(QRect(4, top, w - 5 - 4 + 1, rowHeight), QColor(50, 50, 50, 255));
    }
    if (hasSeparatorGap() && separatorIndex < itemTops.count) {
        const int y = itemTops.items[separatorIndex] + separatorGap / 2 + scrollOffset;
        p.fillRect(QRect(4, y, w - 5 - 4 + 1, 1), QColor(255, 255, 255, 255));
    }
    p.setClipRect(QRect(QPoint(leftMargin, topMargin), QPoint(w - 1 - leftMargin, height() - 1 - bottomMargin)));
    // The baseline is measured from the row's bottom, so the separator item's text stays clear of
    // the gap above it.
    for (int i = 0; i < n && i + 1 < itemTops.count; ++i)
        p.drawText(QPoint(leftMargin, itemTops.items[i + 1] + scrollOffset - 6), QString::fromUtf8(items.items[i].c_str()));
}

// The list is a child of the chooser's parent, not of the button, so it is not clipped to the
// button and can be stacked under it as a sibling.
DMListChooser::DMListChooser(QWidget* parent)
    : DMPushButton(parent), list_(new DMListChooserList(parent)), arrowLabel_(new QLabel(this))
{
    setFocusPolicy(Qt::NoFocus);
    GrowString sheet("QWidget {");
    sheet += "border-image: url(:/img/generic_tool_bg.png) 20 20 20 20;";
    sheet += "border-top: 10px transparent;";
    sheet += "border-bottom: 10px transparent;";
    sheet += "border-right: 10px transparent;";
    sheet += "border-left: 10px transparent;";
    sheet += "padding-left: 10px;";
    sheet += "background:none;;";
    sheet += "}";
    applyStyleSheet(this, sheet);
    resize(130, 20);

    list_->resize(width() - 2 * listSideMargin, list_->height());
    list_->hide();
    list_->installEventFilter(this);

    QPixmap arrow(QStringLiteral(":/img/list_chooser_arrow.png"));
    const float scale = uiScale();
    if (scale != 1.0f)
        arrow.setDevicePixelRatio(scale);
    else
        arrow = arrow.scaled(std::lround(arrow.width() * 0.5), std::lround(arrow.height() * 0.5), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    arrowLabel_->setPixmap(arrow);
    arrowLabel_->move(0, 17);
    GrowString arrowSheet("QLabel {");
    arrowSheet += "border-image: none;";
    arrowSheet += "}";
    applyStyleSheet(arrowLabel_, arrowSheet);

    connect(this, &QPushButton::pressed, this, &DMListChooser::mainButtonPressed);
    connect(list_, &DMListChooserList::itemChosen, this, &DMListChooser::itemChosenFromList);
    connect(list_, &DMListChooserList::hoverItemChanged, this, &DMListChooser::itemHoveredFromList);
    hoverIndex_ = -1;
    positionList();
}

DMListChooser::~DMListChooser()
{
    if (list_) {
        // As a sibling the list is not deleted with the chooser. deleteLater keeps it alive for a
        // while, so it must first stop calling this filter.
        list_->removeEventFilter(this);
        list_->deleteLater();
    }
}

// Unlike setCurrentIndex this takes an index out of range, such as -1, and the button then shows
// no text.
void DMListChooser::setItems(const GrowStringArray& items, int index)
{
    items_ = items;
    if (list_) {
        list_->items = items;
        list_->measureItems();
        list_->updateScroll(true);
        list_->chosenIndex = index;
        list_->hoverIndex = index;
        list_->updateScroll(true);
        list_->update();
    }
    currentIndex_ = index;
    updateButtonText();
    positionList();
}

void DMListChooser::setCurrentIndex(int index)
{
    if (index < 0 || index >= items_.count)
        return;
    currentIndex_ = index;
    updateButtonText();
}

void DMListChooser::positionList()
{
    if (!list_)
        return;
    // Centred, with the list's bottom edge 4 pixels below the chooser's top: a chooser 130 wide
    // and a list of 110 by 200 give 10, -196 before mapping.
    QPoint at = mapToParent(QPoint(int((width() - list_->width()) * 0.5), 4 - list_->height()));
    // An open list taller than the room above the chooser would put its first items
    // beyond the window's top, out of reach: keep its top inside the window, and then
    // above the chooser, which it now covers.
    bool keptInside = false;
    if (QWidget* host = list_->parentWidget()) {
        const int topInWindow = host->mapTo(host->window(), at).y();
        if (topInWindow < 0) {
            at.ry() -= topInWindow;
            keptInside = true;
        }
    }
    list_->move(at);
    if (keptInside)
        list_->raise();
    else
        list_->stackUnder(this);
}

void DMListChooser::updateButtonText()
{
    const QString text = currentIndex_ >= 0 && currentIndex_ < items_.count
                             ? QString::fromUtf8(items_.items[currentIndex_].c_str())
                             : QString();
    setText(fontMetrics().elidedText(text, Qt::ElideRight, width() - 50));
    update();
}

void DMListChooser::mainButtonPressed()
{
    if (!list_)
        return;
    list_->hoverIndex = -1;
    list_->chosenIndex = -1;
    list_->update();
    // -1 marks an opening in which nothing was hovered yet; the first hover then emits
    // itemAboutToChange.
    hoverIndex_ = -1;
    list_->setVisible(!list_->isVisible());
    if (list_->isVisible()) {
        positionList();
        list_->chosenIndex = currentIndex_;
        list_->hoverIndex = currentIndex_;
        list_->updateScroll(true);
        list_->update();
        list_->setFocus(Qt::OtherFocusReason);
    }
    emit listToggled(this);
}

void DMListChooser::itemHoveredFromList(int index)
{
    if (hoverIndex_ == -1)
        emit itemAboutToChange(this);
    // Off the rows the hover falls back to the current item. If that is -1 too, hoverIndex_ stays
    // -1 and the next hover emits itemAboutToChange again.
    if (index < 0 || index >= items_.count)
        index = currentIndex_;
    hoverIndex_ = index;
    if (hoverNotifications)
        emit itemHovered(this);
}

// Also reached by Escape and by a loss of focus, so itemChanged is sent even if the item stayed
// the same.
void DMListChooser::closeList()
{
    if (list_)
        list_->hide();
    updateButtonText();
    emit itemChanged(this);
    emit listToggled(this);
}

void DMListChooser::itemChosenFromList(int index)
{
    if (index >= 0 && index < items_.count)
        currentIndex_ = index;
    closeList();
}

bool DMListChooser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    // The list also loses the focus while it is being destroyed, when it is no longer a
    // list: ask the object what it is before touching it as one.
    auto* list = qobject_cast<DMListChooserList*>(watched);
    // A list that was just closed loses the focus too; only an open list closes here.
    if (list && list == list_.data() && list->isVisible()) {
        // A press on the button itself is left to mainButtonPressed: closing here first would make
        // that press open the list again.
        if (!rect().contains(mapFromGlobal(QCursor::pos())))
            closeList();
    }
    return false;
}

void DMListChooser::resizeEvent(QResizeEvent* event)
{
    DMPushButton::resizeEvent(event);
    // The text is elided to the button's width, so a new width needs it cut afresh from the full
    // item.
    updateButtonText();
}

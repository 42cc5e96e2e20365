/*
 * Shared behaviour of the panel's items, and a process-wide map holding one set of pictures for
 * each kind of item. An item asks of() for its set, built at the first request, and draws what
 * frameAt() returns. The frames are widgets and the map has no lock, so all of this belongs to the
 * GUI thread.
 */
#include "desktop_only/DMPanelItem.h"

#include <map>
#include <string>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

DMPanelItem::DMPanelItem(QWidget* parent) : QAbstractButton(parent)
{
    setMouseTracking(true);
}

void DMPanelItem::enterEvent(QEvent* event)
{
    QAbstractButton::enterEvent(event);
    emit panelItemEntered(this);
}

void DMPanelItem::keyPressEvent(QKeyEvent* event)
{
    // The base class is not called, so Space does not click a focused item; the ignored event
    // travels on to the parent.
    event->ignore();
}

void DMPanelItem::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

namespace {

std::map<std::string, PanelItemPictures*>& pictureKinds()
{
    static std::map<std::string, PanelItemPictures*> kinds;
    return kinds;
}

// The labels are widgets, so they go while the application object still stands.
void releasePictureKinds()
{
    for (auto& kind : pictureKinds()) {
        delete kind.second->frame;
        delete kind.second;
    }
    pictureKinds().clear();
}

}  // namespace

QPixmap loadHalfSizePixmap(const char* resource)
{
    if (!resource || !*resource)
        return QPixmap();
    QPixmap picture(QString::fromUtf8(resource));
    picture.setDevicePixelRatio(2.0);
    return picture;
}

// The key alone identifies a kind: once it exists, the sheet and icons passed by later calls are
// not looked at.
PanelItemPictures& PanelItemPictures::of(const char* key, const char* sheet, const char* icon1, const char* icon2,
                                         const char* icon3)
{
    auto& kinds = pictureKinds();
    const auto found = kinds.find(key);
    if (found != kinds.end())
        return *found->second;
    // An empty map means no release is registered yet, so later kinds do not register it again.
    if (kinds.empty())
        qAddPostRoutine(releasePictureKinds);
    auto* made = new PanelItemPictures;
    made->frame = new QLabel;
    made->frame->setAttribute(Qt::WA_DontShowOnScreen);
    made->frame->setStyleSheet(QString::fromUtf8(sheet));
    made->frame->hide();
    made->first = loadHalfSizePixmap(icon1);
    made->second = loadHalfSizePixmap(icon2);
    made->third = loadHalfSizePixmap(icon3);
    kinds[key] = made;
    return *made;
}

// The returned reference is the cache itself; the next call with another size or ratio replaces
// its picture.
const QPixmap& PanelItemPictures::frameAt(QSize size, qreal ratio)
{
    if (frame->size() != size || cached.isNull() || cached.devicePixelRatio() != ratio) {
        frame->resize(size);
        frame->ensurePolished();
        // The size is in logical pixels: 100 x 56 at ratio 2 makes a 200 x 112 pixmap that still
        // draws as 100 x 56.
        cached = QPixmap(size * ratio);
        cached.setDevicePixelRatio(ratio);
        cached.fill(Qt::transparent);
        frame->render(&cached, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return cached;
}

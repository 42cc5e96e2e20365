/*
 * Draws one line of white text over a stretched border picture, as a small overlay that lets mouse
 * events through to whatever lies beneath. It starts hidden, so its owner has to show it; setText
 * only stores the text and requests the repaint that draws it.
 */
#include "desktop_only/DMShuttleInfoWidget.h"

#include <QPainter>
#include <QStyleOption>

#include "desktop_only/StyleSheets.h"

DMShuttleInfoWidget::DMShuttleInfoWidget(QWidget* parent) : QWidget(parent)
{
    GrowString sheet("background:transparent;");
    sheet += "background-image:none;";
    sheet += "border-image: url(:/img/shuttle_time_bg.png) 32 32 32 32;";
    sheet += "border-top: 16px transparent;";
    sheet += "border-bottom: 16px transparent;";
    sheet += "border-right: 16px transparent;";
    sheet += "border-left: 16px transparent;";
    applyStyleSheet(this, sheet);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(100, 40);
    hide();
}

void DMShuttleInfoWidget::setText(const QString& text)
{
    text_ = text;
    update();
}

void DMShuttleInfoWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A plain widget draws its sheet's border image only when asked to.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::white);
    // The rectangle is the widget's own moved up by 3 pixels: at height 40 it covers rows -3 to
    // 36, so the text sits slightly above the middle.
    p.drawText(QRect(QPoint(0, -3), QPoint(width() - 1, height() - 4)), Qt::AlignCenter, text_);
}

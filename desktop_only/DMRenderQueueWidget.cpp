/*
 * Keeps a label and a cancel button per queued job, stacked in a content widget that slides behind
 * the view. setItems matches the number of row widgets to the texts, refills them and calls
 * layoutRows, which also runs on resize; the bar's signal afterwards only moves the content.
 * Labels, buttons and job indices belong together by position, so the three arrays must keep the
 * same order.
 */
#include "desktop_only/DMRenderQueueWidget.h"

#include <algorithm>

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"

namespace {

const int kRowGap = 10;
const int kLabelX = 30;
const int kButtonSize = 18;
const int kBarWidth = 7;

// The cancel picture is stored at double size: halved on an ordinary screen, kept and
// marked with the ratio on a dense one.
QPixmap cancelPicture()
{
    QPixmap picture(QStringLiteral(":/img/mini_icon_cancel.png"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    if (ratio == 1.0)
        return picture.scaled(picture.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

}  // namespace

DMRenderQueueWidget::DMRenderQueueWidget(QWidget* parent) : QWidget(parent)
{
    content = new QWidget(this);
    scrollBar = new qtCustomScrollBar(this);
    connect(scrollBar, &qtCustomScrollBar::scrolled, this, &DMRenderQueueWidget::scrollerScrolled);
}

void DMRenderQueueWidget::setItems(const GrowStringArray& texts, const GrowArray<int>& jobIndices)
{
    rowTexts = texts;
    rowJobIndices = jobIndices;
    while (rowLabels.count > rowTexts.count) {
        delete rowLabels[rowLabels.count - 1];
        delete cancelButtons[cancelButtons.count - 1];
        rowLabels.removeAt(rowLabels.count - 1);
        cancelButtons.removeAt(cancelButtons.count - 1);
    }
    while (rowLabels.count < rowTexts.count) {
        auto* label = new QLabel(content);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* button = new QPushButton(content);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        const QPixmap picture = cancelPicture();
        button->setIcon(QIcon(picture));
        // The icon size is in logical pixels: a 36 pixel picture comes to 18 both when halved at
        // ratio 1 and when divided by a ratio of 2.
        button->setIconSize(picture.size() / picture.devicePixelRatio());
        button->setFixedSize(kButtonSize, kButtonSize);
        connect(button, &QPushButton::released, this, &DMRenderQueueWidget::cancelButtonPressed);
        rowLabels.push(label);
        cancelButtons.push(button);
    }
    for (int i = 0; i < rowLabels.count; ++i) {
        rowLabels[i]->setText(QString::fromUtf8(rowTexts[i].c_str()));
        // Qt leaves a child hidden when it is added to a parent already on screen, so new rows
        // need an explicit show.
        rowLabels[i]->show();
        cancelButtons[i]->show();
    }
    layoutRows();
    update();
}

void DMRenderQueueWidget::layoutRows()
{
    const int w = width(), h = height();
    int y = kRowGap;
    for (int i = 0; i < rowLabels.count; ++i) {
        QLabel* label = rowLabels[i];
        // At a width of 300 the label spans 30 to 288, clear of the bar that starts at 293.
        const int labelWidth = std::max(1, w - 42);
        const int labelHeight = std::max(label->heightForWidth(labelWidth), label->sizeHint().height());
        label->setGeometry(kLabelX, y, labelWidth, labelHeight);
        cancelButtons[i]->move(24 - kButtonSize, y - 4);
        // bottom() is the last line inside the label, hence the 1: y 10 and height 20 put the next
        // row at 40.
        y = label->geometry().bottom() + 1 + kRowGap;
    }
    const int total = y + (rowLabels.count > 0 ? kRowGap : 2 * kRowGap);
    content->resize(std::max(0, w - kBarWidth), total);
    scrollBar->move(w - kBarWidth, 0);
    scrollBar->setFixedSize(kBarWidth, std::max(1, h));
    const float overflow = float(std::max(0, total - h));
    // The range is the number of hidden pixels: a view of 400 on a total of 1000 gives 0 to 600,
    // with 240 as the last argument.
    scrollBar->setRange(0.0f, overflow, float(h) / float(std::max(1, total)) * overflow);
    // Read after setRange, so the content follows the position the bar holds under the new range.
    content->move(0, -int(scrollBar->position()));
}

void DMRenderQueueWidget::scrollerScrolled(float scrollPos)
{
    content->move(0, -int(scrollPos));
}

void DMRenderQueueWidget::cancelButtonPressed()
{
    // The upper check matters because setItems accepts fewer indices than texts; a row without an
    // index emits nothing.
    const int row = cancelButtons.indexOf(qobject_cast<QPushButton*>(sender()));
    if (row >= 0 && row < rowJobIndices.count)
        emit cancelItemRequested(rowJobIndices[row]);
}

void DMRenderQueueWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutRows();
}

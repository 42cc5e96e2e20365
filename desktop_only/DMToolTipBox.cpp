// The labels are placed by hand rather than by the layout, so the frame can be sized to
// exactly what the texts need.

#include "desktop_only/DMToolTipBox.h"

#include <algorithm>

#include <QLabel>
#include <QVBoxLayout>

namespace {

const char* const kPlainLabelSheet = "border-image: none;border: 0 0 0 0;background:none;;";
const char* const kFrameSheet =
    "border-image: url(:/img/generic_tool_bg.png) 24 24 24 24;"
    "border-top: 12px transparent;"
    "border-bottom: 12px transparent;"
    "border-right: 12px transparent;"
    "border-left: 12px transparent;"
    "background:none;;";

}  // namespace

DMToolTipBox::DMToolTipBox(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    backgroundLabel_ = new QLabel(this);
    bodyLabel_ = new QLabel(this);
    titleLabel_ = new QLabel(this);

    bodyLabel_->setWordWrap(true);
    bodyLabel_->setMargin(0);
    bodyLabel_->setIndent(10);
    bodyLabel_->hide();
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setWordWrap(true);
    titleLabel_->setMargin(0);

    for (QLabel* label : {backgroundLabel_, titleLabel_, bodyLabel_})
        label->setStyleSheet(QString::fromUtf8(kPlainLabelSheet));
    backgroundLabel_->setStyleSheet(QString::fromUtf8(kFrameSheet));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();

    move(0, 10);
    hide();
    setMinimumSize(200, 200);
}

void DMToolTipBox::setText(const GrowString& title, const GrowString& body)
{
    title_ = title;
    body_ = body;
    hasTitle_ = title_.length() > 0;
    hasBody_ = body_.length() > 0;
    if (hasTitle_)
        titleLabel_->setText(QStringLiteral("<span style=\" font-size:15px; font-weight:bold;\">") +
                             QString::fromUtf8(title_.c_str()) + QStringLiteral("</span>"));
    else
        titleLabel_->clear();
    if (hasBody_) {
        bodyLabel_->setStyleSheet(QStringLiteral("font-size:12px;"));
        bodyLabel_->setText(QString::fromUtf8(body_.c_str()));
    } else {
        bodyLabel_->clear();
    }
    layoutBox();
}

void DMToolTipBox::layoutBox()
{
    const int m = margin;
    int W = boxWidth;
    if (hasTitle_)
        W = std::max(W, titleLabel_->width() + 2 * m);
    setFixedWidth(W);
    const int inner = W - 2 * m;
    int y = m;

    if (hasTitle_) {
        y += m;
        titleLabel_->setFixedWidth(inner);
        titleLabel_->adjustSize();
        titleLabel_->move(m, y);
        titleLabel_->show();
        y += titleLabel_->height();
    } else {
        titleLabel_->hide();
    }
    if (hasBody_) {
        y += hasTitle_ ? m : bottomPadding - m;
        bodyLabel_->setFixedWidth(inner);
        bodyLabel_->adjustSize();
        bodyLabel_->move(m, y);
        bodyLabel_->show();
        y += bodyLabel_->height();
    } else {
        bodyLabel_->hide();
    }
    y += bottomPadding;

    backgroundLabel_->move(0, 0);
    backgroundLabel_->setFixedSize(W, y);
    setFixedHeight(y);
    titleLabel_->raise();
    bodyLabel_->raise();
}

void DMToolTipBox::onClicked()
{
    emit buttonPressed(this);
}

void DMToolTipBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutBox();
}

void DMToolTipBox::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    titleLabel_->hide();
    bodyLabel_->hide();
}

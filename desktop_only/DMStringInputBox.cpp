/*
 * Keeps one path string in step with a text entry and a file chooser. Typed text and a chosen file
 * take the same route: editingStarted while the old value is still readable, then the new value,
 * then stringChanged, and finally the entry rewritten from the stored value. A value set by the
 * owner goes straight to the entry without signals. The layout is computed by hand from the
 * current height and the chooser button's width.
 */
#include "desktop_only/DMStringInputBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/Globals.h"

DMStringInputBox::DMStringInputBox(QWidget* parent)
    : QWidget(parent),
      background_(new QLabel(this)),
      pictureLabel_(new QLabel(this)),
      chooserButton_(new DMPushButton(this)),
      entry_(new QLineEdit(this))
{
    const GrowString backgroundSheet = toolFrameStyleSheet("background-color:transparent;");
    applyStyleSheet(background_, backgroundSheet);
    background_->setAlignment(Qt::AlignCenter);
    background_->setScaledContents(true);

    // The value starts empty, and so does the entry, until the owner sets a string.
    entry_->setAlignment(Qt::AlignHCenter);
    const GrowString entrySheet = entryStyleSheet("background-color:transparent;");
    applyStyleSheet(entry_, entrySheet);
    entry_->setTextMargins(-2, -2, -2, -2);
    connect(entry_, &QLineEdit::editingFinished, this, &DMStringInputBox::textEdited);

    connect(chooserButton_, &QPushButton::released, this, &DMStringInputBox::chooseFileButtonPressed);
    GrowString buttonSheet("background:none;");
    buttonSheet += "border:0px;";
    buttonSheet += "color: #ffffff;";
    applyStyleSheet(chooserButton_, buttonSheet);
    chooserButton_->setFlat(true);

    QPixmap picture(QStringLiteral(":/img/button_ellipsis.png"));
    const float scale = uiScale();
    // Both branches end at the same logical size: a picture 40 pixels wide is 20 wide at scale 2
    // through its pixel ratio, and at scale 1 it is resampled to 20. The label then adds 4 in
    // either case.
    if (scale != 1.0f)
        picture.setDevicePixelRatio(scale);
    else
        picture = picture.scaled(std::lround(picture.width() * 0.5), std::lround(picture.height() * 0.5),
                                 Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pictureLabel_->setPixmap(picture);
    const int labelWidth = int(picture.width() / scale + 4);
    const int labelHeight = int(picture.height() / scale + 4);
    pictureLabel_->setFixedSize(labelWidth, labelHeight);
    pictureLabel_->setAlignment(Qt::AlignCenter);
    // The picture lies over the button, so it must let clicks through for the button to receive
    // them.
    pictureLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    chooserButton_->setFixedWidth(labelWidth);
    pictureLabel_->raise();

    owned_.push(background_);
    owned_.push(entry_);
    owned_.push(pictureLabel_);
    owned_.push(chooserButton_);
    // Comes after the button's width is fixed, because the layout reads that width.
    layoutControl(100);
}

DMStringInputBox::~DMStringInputBox()
{
    // A focus leaving the entry while the children go must not reach textEdited.
    disconnect(entry_, nullptr, this, nullptr);
    // Each deleted child removes itself from this widget, so the base destructor does not delete
    // it again.
    for (int32_t i = 0; i < owned_.count; ++i)
        delete owned_.items[i];
    owned_.clear();
}

void DMStringInputBox::setControlSize(int width, int height)
{
    // The resize comes first because layoutControl takes the width as an argument but reads the
    // height from the widget.
    resize(width, height);
    layoutControl(width);
}

void DMStringInputBox::layoutControl(int w)
{
    const int h = height();
    const int b = chooserButton_->width();
    width_ = float(w);
    height_ = float(h);
    halfWidth_ = w * 0.5f;
    halfHeight_ = h * 0.5f;
    background_->setFixedSize(w, h);
    // The inset that centres the 20 pixel entry vertically, also used at the sides. For w = 200, h
    // = 40 and b = 30 it is 10: the entry spans 10 to 160 and the button 160 to 190.
    const int g = int(std::abs(20 - h) * 0.5);
    chooserButton_->setFixedSize(b, h);
    chooserButton_->move(w - b - g, 0);
    entry_->setFixedSize(std::max(0, w - 2 * g - b), 20);
    entry_->move(g, g);
    entry_->setAlignment(Qt::AlignHCenter);
    pictureLabel_->move(w - pictureLabel_->width() - g, int(h * 0.5 - pictureLabel_->height() / 2));
}

void DMStringInputBox::setExtensions(const GrowStringArray& extensions)
{
    extensions_ = extensions;
}

void DMStringInputBox::setString(const GrowString& value)
{
    value_ = value;
    // setText also clears the entry's modified flag, so leaving the entry afterwards does not
    // report this value as a user change.
    entry_->setText(QString::fromUtf8(value_.c_str()));
}

GrowString DMStringInputBox::fileFilter() const
{
    return GrowString(fileDialogFilter(extensions_.toStringVector()));
}

void DMStringInputBox::textEdited()
{
    // Leaving or confirming the entry without an edit applies nothing.
    if (!entry_->isModified())
        return;
    entry_->setModified(false);
    // Read before the signal, so a slot that calls setString during editingStarted cannot replace
    // what was typed.
    const GrowString typed(entry_->text().toUtf8().constData());
    emit editingStarted(this);
    value_ = typed;
    emit stringChanged(this);
    // Shows whatever value_ holds now, including a string set by a slot of stringChanged.
    entry_->setText(QString::fromUtf8(value_.c_str()));
}

void DMStringInputBox::chooseFileButtonPressed()
{
    std::printf("choose file button pressed\n");
    std::printf("extensions:\n");
    for (int32_t i = 0; i < extensions_.count; ++i)
        std::printf("   %s\n", extensions_.items[i].c_str());
    const GrowString filter = fileFilter();
    std::printf("extensions string is %s\n", filter.c_str());
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Open File"),
                                                        QString::fromUtf8(value_.c_str()),
                                                        QString::fromUtf8(filter.c_str()));
    // A cancelled dialog returns an empty string; leaving here keeps the value and emits neither
    // signal.
    if (chosen.isEmpty())
        return;
    emit editingStarted(this);
    value_ = GrowString(chosen.toUtf8().constData());
    emit stringChanged(this);
    entry_->setText(QString::fromUtf8(value_.c_str()));
}

void DMStringInputBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Accepted so that the release does not travel on to the parent widget.
    event->accept();
}

void DMStringInputBox::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

/*
 * Builds two dialogs that can edit a string owned by the caller. DialogWindow lets StdDialog
 * create every widget first, then hides what its arguments leave out and fits the height;
 * DialogWindowTextField makes its own widgets and places them in resizeEvent, without a layout. In
 * both, OK leads to an accept override that copies the text into the caller's string before the
 * dialog closes, while Cancel goes to reject and leaves the string alone. The string must
 * therefore outlive the dialog.
 */
#include "desktop_only/DialogWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/StyleSheets.h"

void StdDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("StdDialog"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->resize(500, 257);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(1);
    policy.setHeightForWidth(dialog->sizePolicy().hasHeightForWidth());
    dialog->setSizePolicy(policy);
    // Equal minimum and maximum widths pin the dialog at 500, so adjustSize can change only the
    // height; 16777215 is Qt's "no limit".
    dialog->setMinimumSize(QSize(500, 20));
    dialog->setMaximumSize(QSize(500, 16777215));
    dialog->setBaseSize(QSize(500, 20));

    verticalLayout_2 = new QVBoxLayout(dialog);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));

    dialogText = new QLabel(dialog);
    dialogText->setObjectName(QStringLiteral("dialogText"));
    dialogText->setAlignment(Qt::AlignCenter);
    dialogText->setWordWrap(true);
    verticalLayout_2->addWidget(dialogText);
    verticalLayout_2->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    inputLabel = new QLabel(dialog);
    inputLabel->setObjectName(QStringLiteral("inputLabel"));
    horizontalLayout_2->addWidget(inputLabel);
    inputField = new QLineEdit(dialog);
    inputField->setObjectName(QStringLiteral("inputField"));
    inputField->setFocusPolicy(Qt::StrongFocus);
    horizontalLayout_2->addWidget(inputField);
    verticalLayout_2->addLayout(horizontalLayout_2);

    // This expanding spacer takes up spare height, which keeps the button row at the bottom.
    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cancelButton = new QPushButton(dialog);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setFocusPolicy(Qt::NoFocus);
    cancelButton->setAutoDefault(false);
    horizontalLayout->addWidget(cancelButton);
    okButton = new QPushButton(dialog);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setMinimumSize(QSize(0, 0));
    okButton->setMaximumSize(QSize(16777215, 16777215));
    okButton->setBaseSize(QSize(0, 0));
    okButton->setFocusPolicy(Qt::NoFocus);
    okButton->setAutoDefault(true);
    horizontalLayout->addWidget(okButton);
    verticalLayout_2->addLayout(horizontalLayout);

    retranslateUi(dialog);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    // QDialog::accept is virtual, so this connection still reaches the override in DialogWindow
    // that writes the value back.
    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    QMetaObject::connectSlotsByName(dialog);
}

void StdDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("StdDialog", "Dialog"));
    dialogText->setText(QCoreApplication::translate("StdDialog", "Dialog text."));
    inputLabel->setText(QCoreApplication::translate("StdDialog", "Input"));
    cancelButton->setText(QCoreApplication::translate("StdDialog", "Cancel"));
    okButton->setText(QCoreApplication::translate("StdDialog", "OK"));
}

namespace {

// A hidden button gives up its place in the row, so a lone Cancel moves to the right edge where OK
// would be.
void showButton(QPushButton* button, const QString& text)
{
    if (text.isEmpty()) {
        button->hide();
        return;
    }
    button->setText(text);
    button->show();
    button->setFlat(false);
}

}  // namespace

DialogWindow::DialogWindow(const QString& title, const QString& message, const QString& okText,
                           const QString& cancelText, QWidget* parent, const QString& inputLabel,
                           GrowString* value)
    : QDialog(parent)
{
    // Must come first: everything below works on the widgets made here and replaces their
    // placeholder texts.
    ui.setupUi(this);
    applyStyleSheet(this, pushButtonStyleSheet(false));
    ui.verticalLayout_2->setContentsMargins(18, 18, 18, 18);
    ui.horizontalLayout->setSpacing(7);
    const bool wantInput = value != nullptr && !inputLabel.isEmpty();

    setWindowTitle(title);
    showButton(ui.okButton, okText);
    showButton(ui.cancelButton, cancelText);

    // Messages often carry file and preset names: never read them as markup.
    ui.dialogText->setTextFormat(Qt::PlainText);
    ui.dialogText->setText(message);
    adjustSize();

    ui.inputLabel->setText(inputLabel);
    if (!wantInput) {
        ui.inputLabel->hide();
        ui.inputField->hide();
        // With no value_, accept only closes the dialog, even if the caller passed a value without
        // a label.
        value_ = nullptr;
    } else {
        ui.inputField->setFocus();
        ui.inputLabel->show();
        ui.inputField->show();
        value_ = value;
        ui.inputField->setText(QString::fromUtf8(value->c_str()));
    }
    // The earlier sizing ran before the input row was shown or hidden, so the height is fitted
    // again.
    adjustSize();
    adjustSize();

    if (wantInput) {
        ui.inputField->setFocus();
        // Return in the field accepts even when an empty okText has hidden the OK button.
        connect(ui.inputField, &QLineEdit::returnPressed, this, &DialogWindow::inputFieldReturnPressed);
    } else if (!okText.isEmpty()) {
        // The button's NoFocus policy bars only Tab and clicks; an explicit setFocus still works.
        ui.okButton->setFocus();
    }
}

void DialogWindow::accept()
{
    // Written before the base call, which ends exec, so the caller finds the new text as soon as
    // exec returns.
    if (value_)
        *value_ = GrowString(ui.inputField->text().toUtf8().constData());
    QDialog::accept();
}

void DialogWindow::inputFieldReturnPressed()
{
    accept();
}

void DialogWindow::setInputMaxLength(int n)
{
    // The limit counts UTF-16 units, not the bytes written back: ten "é" fit a limit of 10 but
    // become 20 bytes of UTF-8. Text already longer is cut.
    ui.inputField->setMaxLength(n);
}

void DialogWindow::setText(const QString& text)
{
    ui.dialogText->setText(text);
    adjustSize();
}

void centerOnPrimaryScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Centres as ((left + right) / 2, (top + bottom) / 2) with the inclusive right and
    // bottom edges, in integers.
    const QPoint screenCentre = screen->geometry().center();
    // For a 1920x1080 screen at the origin and a 500x257 window the centres are (959, 539) and
    // (249, 128), so the window moves to (710, 411).
    const QPoint ownCentre = QRect(0, 0, window->width(), window->height()).center();
    window->move(screenCentre - ownCentre);
}

int runDialogWindowCentered(QWidget* parent, const QString& title, const QString& message,
                            const QString& okText, const QString& cancelText, const QString& inputLabel,
                            GrowString* value)
{
    DialogWindow dialog(title, message, okText, cancelText, parent, inputLabel, value);
    // The size must be final before centring, which reads the window's width and height.
    dialog.adjustSize();
    centerOnPrimaryScreen(&dialog);
    return dialog.exec();
}

DialogWindowTextField::DialogWindowTextField(const QString& title, const QString& labelText, QWidget* parent,
                                             GrowString* value, const QString& okText,
                                             const QString& cancelText)
    : QDialog(parent), value_(value)
{
    applyStyleSheet(this, pushButtonStyleSheet(false));
    setWindowTitle(title);
    label_ = new QLabel(labelText, this);
    editor_ = new QPlainTextEdit(this);
    if (value_)
        editor_->setPlainText(QString::fromUtf8(value_->c_str()));

    // The text sets each button's width and the height is fixed at 21; resizeEvent only moves the
    // buttons and relies on these sizes.
    okButton_ = new DMPushButton(this);
    okButton_->setText(okText);
    okButton_->adjustSize();
    okButton_->setFixedHeight(21);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    cancelButton_ = new DMPushButton(this);
    cancelButton_->setText(cancelText);
    cancelButton_->adjustSize();
    cancelButton_->setFixedHeight(21);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because resizeEvent uses the label, the editor and both buttons, which must exist
    // by then.
    resize(500, 300);
}

void DialogWindowTextField::accept()
{
    // A null value_ makes OK close the dialog without storing anything.
    if (value_ && editor_)
        *value_ = GrowString(editor_->toPlainText().toUtf8().constData());
    QDialog::accept();
}

void DialogWindowTextField::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The label is measured first, since the editor's top and height both depend on the label's
    // height.
    label_->adjustSize();
    label_->move(18, 18);
    const int lh = label_->height();
    const int bh = okButton_->height();
    editor_->move(18, lh + 25);
    // The 50 is 25 above the editor (18 margin and 7 gap), 7 below it and 18 under the buttons.
    // With h 300, lh 16 and bh 21 the editor is 213 high from 41, the buttons start at 261 and end
    // at 282, 18 short of the bottom.
    editor_->resize(w - 36, h - lh - bh - 50);
    const int buttonsTop = lh + 25 + editor_->height() + 7;
    // Placed from the right edge inwards, so Cancel's position follows from OK's left edge and its
    // own width.
    const int okLeft = w - okButton_->width() - 18;
    okButton_->move(okLeft, buttonsTop);
    cancelButton_->move(okLeft - cancelButton_->width() - 7, buttonsTop);
}

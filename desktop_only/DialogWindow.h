// DialogWindow: the program's standard modal dialog for messages, confirmations and
// one-line text input; DialogWindowTextField: its multi-line sibling.
#pragma once

#include <QDialog>

#include "dunmarrow_std_core/data/GrowString.h"

class DMPushButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The widgets of the standard dialog, under the object names its style sheets and
// callers address.
struct StdDialog {
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* dialogText = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;  // the input row
    QLabel* inputLabel = nullptr;
    QLineEdit* inputField = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;    // the button row
    QPushButton* cancelButton = nullptr;
    QPushButton* okButton = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class DialogWindow : public QDialog {
    Q_OBJECT
public:
    // An empty okText or cancelText hides that button. The input row shows only with
    // both an inputLabel and a value; the value is the caller's and is written back
    // (UTF-8) only when the dialog is accepted. The message shows as plain text.
    DialogWindow(const QString& title, const QString& message, const QString& okText,
                 const QString& cancelText, QWidget* parent = nullptr,
                 const QString& inputLabel = QString(), GrowString* value = nullptr);

    void accept() override;

    void setInputMaxLength(int n);
    // Replaces the message and fits the height to it.
    void setText(const QString& text);

    StdDialog ui;

public slots:
    void inputFieldReturnPressed();

private:
    GrowString* value_ = nullptr;  // the caller's, while the input row shows; not owned
};

// Builds, centres on the primary screen and runs a DialogWindow: 1 accepted, 0 rejected.
int runDialogWindowCentered(QWidget* parent, const QString& title, const QString& message,
                            const QString& okText, const QString& cancelText,
                            const QString& inputLabel = QString(), GrowString* value = nullptr);

// Moves a window so that its centre lies on the centre of the primary screen's full
// geometry (not the available one).
void centerOnPrimaryScreen(QWidget* window);

class DialogWindowTextField : public QDialog {
    Q_OBJECT
public:
    // Both buttons always show, whatever their text; the value is written back (UTF-8)
    // only when the dialog is accepted, and never when it is null.
    DialogWindowTextField(const QString& title, const QString& labelText, QWidget* parent,
                          GrowString* value, const QString& okText, const QString& cancelText);

    void accept() override;

    QLabel* label() const { return label_; }
    QPlainTextEdit* editor() const { return editor_; }
    DMPushButton* okButton() const { return okButton_; }
    DMPushButton* cancelButton() const { return cancelButton_; }

protected:
    // 18-pixel margins, 7 pixels between the pieces, the buttons at the bottom right.
    void resizeEvent(QResizeEvent* event) override;

private:
    GrowString* value_ = nullptr;  // the caller's, or null; not owned
    QLabel* label_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    DMPushButton* okButton_ = nullptr;
    DMPushButton* cancelButton_ = nullptr;
};

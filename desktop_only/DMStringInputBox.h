// DMStringInputBox: the control of a File parameter: a framed one-line entry holding a
// path, with a "..." button that opens the file chooser filtered by the parameter's
// extensions. Reports each user change as editingStarted followed by stringChanged.
#pragma once

#include <QWidget>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

class DMPushButton;
class QLabel;
class QLineEdit;

class DMStringInputBox : public QWidget {
    Q_OBJECT
public:
    explicit DMStringInputBox(QWidget* parent = nullptr);
    ~DMStringInputBox() override;

    void setControlSize(int width, int height);
    void layoutControl(int width);
    // Each entry holds one or more extensions without dots, separated by blanks.
    void setExtensions(const GrowStringArray& extensions);
    // Shows the value; emits nothing.
    void setString(const GrowString& value);
    GrowString stringValue() const { return value_; }

    // "File Types ( *.a *.b)" for the current extensions.
    GrowString fileFilter() const;

    QLineEdit* entry() const { return entry_; }
    DMPushButton* chooserButton() const { return chooserButton_; }
    QLabel* pictureLabel() const { return pictureLabel_; }

signals:
    void editingStarted(QWidget* widget);
    void stringChanged(QWidget* widget);

public slots:
    void textEdited();
    void chooseFileButtonPressed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    GrowString value_;
    GrowStringArray extensions_;
    float width_ = 200.0f;
    float height_ = 40.0f;
    float halfHeight_ = 20.0f;
    float halfWidth_ = 100.0f;
    QLabel* background_;           // child
    QLabel* pictureLabel_;         // child, over the chooser button
    DMPushButton* chooserButton_;  // child
    QLineEdit* entry_;             // child
    GrowArray<QWidget*> owned_;    // the four children, deleted with the box
};

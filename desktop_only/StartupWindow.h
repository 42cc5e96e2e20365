// StartupWindow: the frameless picture card with the logo and the version line, shown
// while the program starts and, with the credits added, as the About box. It is modal
// and only "Dismiss" (or the automatic close at start-up) closes it; Escape does not.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;
class QTextEdit;

class StartupWindow : public QDialog {
    Q_OBJECT
public:
    // The card is half the background's pixel size; without a background picture it is
    // a plain dark card of the normal size.
    StartupWindow(QWidget* parent, const QPixmap& background, const QString& versionLine);

    // The logo, scaled to half its pixel size (created on the first call).
    void setLogo(const QPixmap& logo);
    // Shows the credits in their own area; empty text removes the area.
    void setCredits(const QString& text);
    // At start-up: 50 ms after the card has shown, a one-second timer starts; when it
    // fires and the card still shows, it is accepted as "Dismiss" would. About mode
    // (false) never closes by itself, also when a start-up timer is still pending.
    void setAutoClose(bool on);
    void layoutContents();

    // The card's own size when its background picture is missing (half of 1280 x 880).
    static constexpr int kPlainWidth = 640;
    static constexpr int kPlainHeight = 440;

    QLabel* background = nullptr;
    QWidget* contentPanel = nullptr;
    QLabel* logo = nullptr;            // null until setLogo
    QLabel* versionLabel = nullptr;
    QPushButton* dismissButton = nullptr;
    QTextEdit* credits = nullptr;      // only while shown as About box
    QString versionLine;

public slots:
    // Escape and closing do nothing; the card goes only by accept().
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool autoClose_ = false;
    int autoCloseRound_ = 0;  // a timer of an earlier showing does not close a later one
};

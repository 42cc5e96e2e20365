// DMToolTipBox: the framed help box, a bold title over a body text, sized to its
// content; its owner places and shows it.
#pragma once

#include <QWidget>

#include "dunmarrow_std_core/data/GrowString.h"

class QLabel;

class DMToolTipBox : public QWidget {
    Q_OBJECT
public:
    explicit DMToolTipBox(QWidget* parent);

    // Texts only, no picture; an empty one is left out.
    void setText(const GrowString& title, const GrowString& body);
    // Sizes the box to its texts and places them.
    void layoutBox();

    const GrowString& title() const { return title_; }
    const GrowString& body() const { return body_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* bodyLabel() const { return bodyLabel_; }
    QLabel* backgroundLabel() const { return backgroundLabel_; }

    int boxWidth = 350;
    int margin = 10;
    int bottomPadding = 20;

signals:
    void buttonPressed(QWidget* widget);

public slots:
    void onClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* bodyLabel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* backgroundLabel_ = nullptr;
    GrowString title_;
    GrowString body_;
    bool hasTitle_ = false;
    bool hasBody_ = false;
};

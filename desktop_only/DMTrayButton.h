// DMTrayButton: the control of a Button parameter: a framed button showing the
// parameter's label on one line, elided to fit, announcing each click.
#pragma once

#include "desktop_only/DMPushButton.h"
#include "dunmarrow_std_core/data/DMString.h"

class DMTrayButton : public DMPushButton {
    Q_OBJECT
public:
    explicit DMTrayButton(QWidget* parent = nullptr);

    // Line breaks and tabs become single spaces.
    void setLabel(const GrowString& label);
    const DMString& label() const { return label_; }
    // The label elided at the right to the button's width minus 20.
    void updateText();

signals:
    void buttonPressed(QWidget* widget);

public slots:
    void onClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DMString label_;
};

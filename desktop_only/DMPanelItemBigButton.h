// DMPanelItemBigButton: a large framed button of the tool panel that runs a panel
// command or a stored callback, with an optional plus at its right for "append".
#pragma once

#include <functional>

#include "desktop_only/DMPanelItem.h"

class DMPanelItemBigButton : public DMPanelItem {
    Q_OBJECT
public:
    enum PlusPicture { PlusNone, PlusDim, PlusBright };

    // Height 0 means 56.
    DMPanelItemBigButton(int commandId, const GrowString& title, bool showPlus, QWidget* parent, int height);
    DMPanelItemBigButton(std::function<void(bool)> callback, const GrowString& title, bool showPlus,
                         QWidget* parent, int height);

    int itemType() const override { return 1; }

    int commandId = -1;
    GrowString title;
    bool showPlus = false;
    std::function<void(bool)> callback;  // empty for a command button
    QRect plusRect;                      // computed while painting
    PlusPicture plusPixmap = PlusNone;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setUp(int height);
};

// DMPanelItemHeader: a 40-pixel section header of the tool panel with an optional icon
// and an arrow after its title; a left press collapses or expands the rows under it.
#pragma once

#include "desktop_only/DMPanelItem.h"

class DMPanelItemHeader : public DMPanelItem {
    Q_OBJECT
public:
    // Icon resource "" for none.
    DMPanelItemHeader(const GrowString& title, bool showBackground, QWidget* parent, const GrowString& icon);

    int itemType() const override { return 2; }

    GrowString title;
    bool collapsed = false;
    bool showBackground = false;
    QPixmap icon;  // device pixel ratio 2, or null

signals:
    void headerToggled(DMPanelItemHeader* which);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

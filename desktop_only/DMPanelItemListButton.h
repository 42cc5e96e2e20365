// DMPanelItemListButton: a 36-pixel row of the tool panel standing for an effect, a
// preset or a file, with an optional plus at its right end and a star area at its left
// that the panel reads when the row is pressed. A copy in a "Favorites" section stands
// for its source row.
#pragma once

#include "desktop_only/DMPanelItem.h"
#include "dunmarrow_std_core/data/DMString.h"

class ImageMod;

class DMPanelItemListButton : public DMPanelItem {
    Q_OBJECT
public:
    enum PlusPicture { PlusNone, PlusDim, PlusBright };

    // A file row: shows the file name, no mod.
    DMPanelItemListButton(const DMString& path, QWidget* parent);
    // An effect or preset row; label and description come from the mod (may be null).
    DMPanelItemListButton(bool ownsMod, ImageMod* mod, bool showPlus, bool editable, QWidget* parent);
    // A favourites copy of the source row.
    DMPanelItemListButton(DMPanelItemListButton* source, QWidget* parent);
    ~DMPanelItemListButton() override;

    int itemType() const override { return 0; }
    // Follows the copies to the row they stand for; that row's mod.
    static ImageMod* resolvedMod(const DMPanelItemListButton* row);

    bool ownsMod = false;
    ImageMod* mod = nullptr;  // null for a file row
    DMString path;
    bool showPlus = false;
    bool editable = false;
    // Computed while painting; empty until the first paint.
    QRect plusRect;
    QRect plusHitRect;
    QRect starRect;
    PlusPicture plusPixmap = PlusNone;
    bool hovered = false;
    bool starHovered = false;
    bool isFavoriteCopy = false;
    DMPanelItemListButton* sourceRow = nullptr;

signals:
    void plusHoverChanged(DMPanelItemListButton* which);
    void buttonRightClicked(DMPanelItemListButton* which);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setUp();
};

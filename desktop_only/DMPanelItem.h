// DMPanelItem: the base of the tool panel's items (list rows, big buttons, section
// headers): a button that reports the pointer entering it and leaves key presses to
// its parent. The pictures one kind of item shares are kept in a PanelItemPictures.
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <memory>

#include "dunmarrow_std_core/data/GrowString.h"

class QLabel;

class DMPanelItem : public QAbstractButton {
    Q_OBJECT
public:
    explicit DMPanelItem(QWidget* parent);

    // 0 a list row, 1 a big button, 2 a header.
    virtual int itemType() const = 0;

    GrowString label;        // copied from a row's mod; empty otherwise
    GrowString description;

signals:
    void panelItemEntered(DMPanelItem* which);

protected:
    void enterEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The frame and icons every item of one kind paints with: one hidden label carrying the
// kind's nine-slice sheet and one cached rendering of it, re-rendered only when an item
// of another size paints. Made with the first item of the kind; lives until the
// application object goes.
struct PanelItemPictures {
    QLabel* frame = nullptr;  // hidden, no parent
    QPixmap cached;           // the frame at its last size
    QPixmap first;            // the kind's icons (device pixel ratio 2), or null
    QPixmap second;
    QPixmap third;

    // The shared pictures of the kind named by key, made on first use with the sheet
    // and up to three icon resources ("" for none).
    static PanelItemPictures& of(const char* key, const char* sheet, const char* icon1, const char* icon2,
                                 const char* icon3);
    // Renders the frame at that size (in device pixels of the given ratio) when the
    // cached picture has another size.
    const QPixmap& frameAt(QSize size, qreal ratio = 1.0);
};

// A picture loaded at device pixel ratio 2, so it draws at half its pixel size.
QPixmap loadHalfSizePixmap(const char* resource);

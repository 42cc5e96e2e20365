// DMListChooser: the drop-down control of a choice parameter: a flat button showing the
// chosen item, opening a list above itself whose hovered items are announced so the
// owner can preview each choice before the user commits.
#pragma once

#include <QLabel>
#include <QPointer>

#include "desktop_only/DMPushButton.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

class qtCustomScrollBar;

class DMListChooserList : public QLabel {
    Q_OBJECT
public:
    explicit DMListChooserList(QWidget* parent = nullptr);

    // Item tops, the content end and the list's size (never narrower than it was).
    void measureItems();
    // Scrolls the hover item into view when asked, clamps the offset and updates the bar.
    void updateScroll(bool keepHoverVisible);

    GrowStringArray items;
    // tops[i] .. tops[i+1] is item i's row before scrolling; tops[n] ends the content.
    GrowArray<int> itemTops;
    int hoverIndex = -1;
    int chosenIndex = 0;
    // s > 0 puts a separator before item s; 0 or less: none.
    int separatorIndex = 5;
    int itemHeight = 22;
    // -1: unlimited.
    int maximumHeight = -1;
    int scrollOffset = 0;  // never positive
    int topMargin = 10;
    int bottomMargin = 6;
    int leftMargin = 10;
    int separatorGap = 10;

    qtCustomScrollBar* scrollBar() const { return scrollBar_; }

signals:
    void itemChosen(int index);
    void hoverItemChanged(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasSeparatorGap() const;

    qtCustomScrollBar* scrollBar_;  // child
};

class DMListChooser : public DMPushButton {
    Q_OBJECT
public:
    explicit DMListChooser(QWidget* parent = nullptr);
    ~DMListChooser() override;

    // Emits nothing; an index outside the items shows an empty button text.
    void setItems(const GrowStringArray& items, int index);
    // Ignored outside the items; emits nothing.
    void setCurrentIndex(int index);
    void positionList();
    void updateButtonText();

    int currentIndex() const { return currentIndex_; }
    int hoverIndex() const { return hoverIndex_; }
    const GrowStringArray& items() const { return items_; }
    DMListChooserList* list() const { return list_; }
    QLabel* arrowLabel() const { return arrowLabel_; }

    // Off: hovering emits no itemHovered (the owner does not preview this entry).
    bool hoverNotifications = true;
    int listSideMargin = 5;

signals:
    void itemChanged(QWidget* widget);
    void itemHovered(QWidget* widget);
    void itemAboutToChange(QWidget* widget);
    void listToggled(QWidget* widget);

public slots:
    void itemChosenFromList(int index);
    void itemHoveredFromList(int index);
    void mainButtonPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void closeList();

    // A sibling of the chooser, so it can open beyond the chooser's rectangle; it may go
    // with the parent before the chooser does.
    QPointer<DMListChooserList> list_;
    QLabel* arrowLabel_;  // child
    int currentIndex_ = 0;
    int hoverIndex_ = -1;
    GrowStringArray items_;
};

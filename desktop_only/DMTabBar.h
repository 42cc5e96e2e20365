// DMTabButton: a checkable flat tab that paints its own title, horizontally or turned
// by 90 degrees. DMTabBar: the main window's row of document tabs, each with a close
// button that only the active tab shows, shrinking and eliding titles when crowded.
#pragma once

#include <QPushButton>
#include <QString>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

class DMPushButton;

class DMTabButton : public QPushButton {
    Q_OBJECT
public:
    // Orientation 0: horizontal, 1: vertical.
    DMTabButton(int tabId, QWidget* parent, const char* title, int orientation);

    void setActive(bool active);
    void setTitle(const GrowString& title);
    // Sizes the tab to its title; a positive maximum length caps and elides it.
    void updateSize();

    int tabId() const { return tabId_; }
    int orientation() const { return orientation_; }
    const GrowString& title() const { return title_; }
    const QString& shownTitle() const { return shownTitle_; }

    // Set by the owner; takes effect at the next updateSize. -1: none.
    int maximumLength = -1;

signals:
    void buttonPressed(QWidget* widget);

public slots:
    void onClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    GrowString title_;
    QString shownTitle_;
    int tabId_;
    int orientation_;
};

class DMTabBar : public QWidget {
    Q_OBJECT
public:
    explicit DMTabBar(QWidget* parent = nullptr);

    void addTab(int tabId, const char* title);
    // Activates the first tab with the id; an id the bar does not hold changes nothing.
    void setActiveTab(int tabId);
    void setTabTitle(int tabId, const GrowString& title);
    // Deletes the tab at that position with its close button and lays the rest out; the
    // owner then activates the tab that is to be current.
    void removeTab(int position);
    void layoutTabs();

    int activeIndex() const { return activeIndex_; }
    int tabCount() const { return tabButtons_.count; }
    DMTabButton* tabAt(int position) const;
    DMPushButton* closeButtonAt(int position) const;
    QWidget* background() const { return background_; }

    int closeButtonSize = 18;
    int sideMargin = 20;

signals:
    void tabActivated(int tabId);
    void tabRequestedClose(int tabId);

public slots:
    void closeButtonPressed();
    void tabButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int activeIndex_ = -1;
    GrowArray<DMTabButton*> tabButtons_;      // children of the bar, in display order
    GrowArray<DMPushButton*> closeButtons_;   // one per tab, each a child of its tab
    QWidget* background_;                     // child, behind the tabs
};

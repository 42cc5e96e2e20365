// DMToolPanel: the main window's side panel: a scrolled column of items (section
// headers, effect, preset and file rows, big buttons) beside a column of vertical tab
// buttons, one ordered item list per tab, with "Favorites" sections whose rows stand
// for rows elsewhere in the same tab. It changes no document: what is chosen, hovered
// or asked for leaves through its signals.
#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "mods/ImageMod.h"

class DMPanelItem;
class DMPanelItemBigButton;
class DMPanelItemHeader;
class DMPanelItemListButton;
class DMPushButton;
class DMTabButton;
class QLabel;
class QMenu;
class qtCustomScrollBar;

// One tab: its items in display order (not owned) and its favourites.
struct PanelTab {
    GrowArray<DMPanelItem*> items;
    GrowString title;
    int id = 0;
    GrowArray<DMPanelItemListButton*> favoriteSources;  // in the order the copies were made
    GrowArray<DMPanelItemListButton*> favoriteCopies;   // in the order they are shown
};

// One header of a tab with the resolved mods of the rows under it.
struct PanelSection {
    GrowArray<ImageMod*> mods;
    GrowString name;
    bool expanded = true;
};

class DMToolPanel : public QWidget {
    Q_OBJECT
public:
    explicit DMToolPanel(QWidget* parent);
    ~DMToolPanel() override;

    // ---- building a tab; a tab id naming no tab acts on the first tab ----
    void addTab(int id, const GrowString& title);
    void addHeader(int tabId, const GrowString& title, bool showBackground, const GrowString& icon);
    DMPanelItemListButton* addModButton(bool ownsMod, int tabId, ImageMod* mod, bool showPlus, bool editable);
    DMPanelItemListButton* addFileButton(int tabId, const DMString& path);
    DMPanelItemBigButton* addBigButton(int tabId, int commandId, const GrowString& title, bool showPlus, bool compact);
    DMPanelItemBigButton* addActionButton(int tabId, std::function<void(bool)> callback, const GrowString& title,
                                          bool showPlus, bool compact);
    // Into the named section (the end of the tab when no header has that name); a row
    // of the section with the same label, ignoring case, is replaced.
    DMPanelItemListButton* insertPresetButton(bool ownsMod, int tabId, const GrowString& section, ImageMod* mod,
                                              bool showPlus, bool editable, bool sorted);

    // ---- changing a tab ----
    // Retires the tab's items: hidden, without parent, deleted at the next tab click.
    void clearTab(int tabId);
    void clearSection(int tabId, const GrowString& section);
    void removeItem(DMPanelItem* item);
    void setCurrentTab(int id);
    void setSectionCollapsed(int tabId, const GrowString& section, bool collapsed);
    virtual void setPanelHidden(bool hidden);
    DMPanelItemListButton* addToFavorites(DMPanelItemListButton* row);
    void removeFromFavorites(DMPanelItemListButton* row);
    void toggleFavorite(DMPanelItemListButton* row);
    void moveFavorite(DMPanelItemListButton* copy, int step);
    // Ends an open hover: reports the null mod once. The main window's leave handler
    // calls it too.
    void closeHover();

    // ---- queries ----
    int currentTab() const { return currentTab_; }
    PanelTab* findTab(int id) const;
    PanelTab* tabOfItem(const DMPanelItem* item) const;
    GrowStringArray collapsedSections(int tabId) const;
    GrowArray<PanelSection> sectionsOfTab(int tabId) const;
    GrowArray<ImageMod*> modsOfTab(int tabId, const GrowString& section) const;
    GrowArray<ImageMod*> presetMods() const;

    // The layout pass and the geometry pass.
    void relayout();
    void layoutGeometry();

    // ---- members ----
    GrowArray<DMTabButton*> tabButtons;
    GrowArray<PanelTab*> tabs;             // owned records
    GrowArray<float> tabScrollPositions;   // pixels, one per tab
    QLabel* background = nullptr;          // frames the item column
    QWidget* content = nullptr;            // parent of every item; scrolling moves it
    qtCustomScrollBar* scrollBar = nullptr;
    QMenu* sectionMenu = nullptr;          // the visible sections of the current tab
    DMPushButton* menuButton = nullptr;
    GrowArray<QWidget*> ownedWidgets;      // deleted with the panel
    GrowArray<DMPanelItem*> retiredItems;  // taken out by clearTab; deleted at the next tab click
    QPointer<DMPanelItemListButton> hoveredItem;  // the row whose hover was last reported
    bool hoverPreviewsEnabled = true;

signals:
    void modButtonClicked(DMPanelItemListButton* clicker, bool append, bool star);
    void comIDButtonClicked(DMPanelItemBigButton* clicker, bool append);
    void deleteButtonClicked(DMPanelItemListButton* clicker);
    void updateButtonClicked(DMPanelItemListButton* clicker);
    void imageModHovered(ImageMod* myHoveredMod, bool append);
    void fileHovered(DMString filePath);
    void fileButtonClicked(DMString filePath);
    void tabClicked(int tabID);

public slots:
    void scrollerScrolled(float scrollPos);
    void headerToggled(DMPanelItemHeader* which);
    void plusHoverChanged(DMPanelItemListButton* which);
    void panelItemEntered(DMPanelItem* which);
    void modButtonClickedSlot();
    void comIDButtonClickedSlot();
    void tabButtonClicked();
    void buttonRightClicked(DMPanelItemListButton* myButton);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int tabIndex(int id) const;
    void connectRow(DMPanelItemListButton* row);
    void hoverItem(DMPanelItem* item);
    void actionButtonClickedSlot();
    void fileButtonClickedSlot();
    void sectionChosen(DMPanelItemHeader* header);
    void updateScrollRange();
    // Takes the row (a copy or a source) out of every favourites list, deleting a copy
    // that stands for it.
    void dropFromFavorites(DMPanelItemListButton* row);
    void takeOutOfTabs(DMPanelItem* item);
    static bool appendFromPlus(bool showPlus, bool brightPlus);

    int currentTab_ = -1;
    bool hoverOpen_ = false;  // a hover was reported and not yet closed
};

// The panel's signals carry these; queued connections and spies need them known.
Q_DECLARE_METATYPE(DMString)
Q_DECLARE_METATYPE(ImageMod*)

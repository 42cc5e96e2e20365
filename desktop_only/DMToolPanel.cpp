/*
 * Builds a side panel of tabs whose items form one flat list per tab, where a header owns the
 * items after it up to the next header. Adding items only appends them hidden; relayout then
 * places and shows those of the current tab, rebuilds the section menu and restores the tab's
 * scroll position. Items are children of the content widget, which scrolls by moving inside the
 * background, while the tab records merely point at them. Favourites are extra rows that refer
 * back to a source row, so removing a row must also remove its copy. Presses and hovers leave the
 * panel as signals, apart from action buttons, which run their own callback.
 */
#include "desktop_only/DMToolPanel.h"

#include <algorithm>

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QWheelEvent>

#include "desktop_only/DMPanelItemBigButton.h"
#include "desktop_only/DMPanelItemHeader.h"
#include "desktop_only/DMPanelItemListButton.h"
#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMTabBar.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"
#include "mods/ImageMod.h"

namespace {

// This title marks the section that receives favourite copies, and its header stays visible even
// when the section is empty.
const char* const kFavorites = "Favorites";

const char* const kBackgroundSheet =
    "background:transparent;"
    "background-image:none;"
    "border-image: url(:/img/toolpanelbg.png) 16 16 16 16;"
    "border-top: 8px transparent;"
    "border-bottom: 8px transparent;"
    "border-left: 8px transparent;"
    "border-right: 8px transparent;";

// A sheet without a selector also reaches child widgets, so content has to cancel the border image
// it would otherwise take over from the background.
const char* const kContentSheet =
    "border-image: none;"
    "border: 0 0 0 0;"
    "background:none;;";

bool isRow(const DMPanelItem* item)
{
    return item && item->itemType() == 0;
}

DMPanelItemHeader* asHeader(DMPanelItem* item)
{
    // The cast relies on itemType alone: a class that reports 2 here, or 0 in asRow, must really
    // be the class it is cast to.
    return item && item->itemType() == 2 ? static_cast<DMPanelItemHeader*>(item) : nullptr;
}

DMPanelItemListButton* asRow(DMPanelItem* item)
{
    return isRow(item) ? static_cast<DMPanelItemListButton*>(item) : nullptr;
}

DMPanelItemListButton* sourceOf(DMPanelItemListButton* row)
{
    // Leads from a favourite copy to the row it stands for. An ordinary row comes back unchanged
    // and null stays null, so callers can pass either kind.
    while (row && row->isFavoriteCopy && row->sourceRow)
        row = row->sourceRow;
    return row;
}

// The index of the first header titled so, or -1.
int headerIndex(const PanelTab& tab, const GrowString& title)
{
    for (int32_t i = 0; i < tab.items.count; ++i) {
        const DMPanelItemHeader* header = asHeader(tab.items.items[i]);
        if (header && header->title == title)
            return i;
    }
    return -1;
}

template <typename T>
void removeValue(GrowArray<T>& array, const T& value)
{
    // A value that is not in the array is ignored, which lets takeOutOfTabs run over every tab and
    // over items that were already taken out.
    const int at = array.indexOf(value);
    if (at >= 0)
        array.removeAt(at);
}

}  // namespace

DMToolPanel::DMToolPanel(QWidget* parent) : QWidget(parent)
{
    qRegisterMetaType<DMString>("DMString");
    qRegisterMetaType<ImageMod*>("ImageMod*");
    qRegisterMetaType<DMPanelItem*>("DMPanelItem*");
    qRegisterMetaType<DMPanelItemListButton*>("DMPanelItemListButton*");
    qRegisterMetaType<DMPanelItemBigButton*>("DMPanelItemBigButton*");
    qRegisterMetaType<DMPanelItemHeader*>("DMPanelItemHeader*");
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("background:none;"));

    background = new QLabel(this);
    if (parent)
        background->setPalette(parent->palette());
    background->setStyleSheet(QString::fromUtf8(kBackgroundSheet));
    background->raise();

    content = new QWidget(background);
    content->setStyleSheet(QString::fromUtf8(kContentSheet));
    content->setMouseTracking(true);

    // Created after content under the same parent, so the bar is drawn over the right edge of the
    // rows.
    scrollBar = new qtCustomScrollBar(background);
    connect(scrollBar, &qtCustomScrollBar::scrolled, this, &DMToolPanel::scrollerScrolled);

    sectionMenu = new QMenu(this);
    applyStyleSheet(sectionMenu, floatingMenuStyleSheet());

    menuButton = new DMPushButton(this);
    menuButton->setPixmaps(new QPixmap(QStringLiteral(":/img/mini_icon_menu_dim.png")),
                           new QPixmap(QStringLiteral(":/img/mini_icon_menu.png")), true, true);
    connect(menuButton, &QPushButton::released, this, [this] {
        sectionMenu->popup(menuButton->mapToGlobal(menuButton->rect().center()));
    });

    ownedWidgets.push(background);
    ownedWidgets.push(content);
    ownedWidgets.push(scrollBar);
}

DMToolPanel::~DMToolPanel()
{
    // The items live in content, which goes with the background.
    for (int32_t i = 0; i < retiredItems.count; ++i)
        delete retiredItems.items[i];
    retiredItems.clear();
    for (int32_t i = 0; i < tabs.count; ++i)
        delete tabs.items[i];
    tabs.clear();
    // Children first deleted here, so no item outlives the records it was listed in.
    delete background;
    for (int32_t i = 0; i < tabButtons.count; ++i)
        delete tabButtons.items[i];
    tabButtons.clear();
    ownedWidgets.clear();
}

// ---- finding tabs ----

int DMToolPanel::tabIndex(int id) const
{
    // An unknown id falls back to the first tab, and -1 is returned only when there are no tabs.
    // Through findTab this holds for all calls that take a tab id: an item added under an id that
    // does not exist lands in the first tab instead of being refused.
    if (tabs.count == 0)
        return -1;
    for (int32_t i = 0; i < tabs.count; ++i)
        if (tabs.items[i]->id == id)
            return i;
    return 0;
}

PanelTab* DMToolPanel::findTab(int id) const
{
    const int at = tabIndex(id);
    return at < 0 ? nullptr : tabs.items[at];
}

PanelTab* DMToolPanel::tabOfItem(const DMPanelItem* item) const
{
    // Unlike findTab this has no fallback: an item that no tab lists gives null, and the
    // favourites code then does nothing.
    for (int32_t i = 0; i < tabs.count; ++i)
        if (tabs.items[i]->items.indexOf(const_cast<DMPanelItem*>(item)) >= 0)
            return tabs.items[i];
    return nullptr;
}

// ---- building ----

void DMToolPanel::addTab(int id, const GrowString& title)
{
    auto* button = new DMTabButton(id, this, title.c_str(), 1);
    connect(button, &QPushButton::clicked, this, &DMToolPanel::tabButtonClicked);
    tabButtons.push(button);
    ownedWidgets.push(button);
    auto* tab = new PanelTab;
    tab->id = id;
    tab->title = title;
    tabs.push(tab);
    // Scroll positions are looked up with an index into tabs, so each tab needs its entry here at
    // the same position.
    tabScrollPositions.push(0.0f);
}

void DMToolPanel::addHeader(int tabId, const GrowString& title, bool showBackground, const GrowString& icon)
{
    PanelTab* tab = findTab(tabId);
    if (!tab)
        return;
    auto* header = new DMPanelItemHeader(title, showBackground, content, icon);
    connect(header, &DMPanelItemHeader::headerToggled, this, &DMToolPanel::headerToggled);
    connect(header, &DMPanelItem::panelItemEntered, this, &DMToolPanel::panelItemEntered);
    // Hidden until the next relayout, which the caller has to trigger once the tab is filled, for
    // example through setCurrentTab.
    header->hide();
    tab->items.push(header);
}

void DMToolPanel::connectRow(DMPanelItemListButton* row)
{
    // Shared by ordinary rows and favourite copies, so a press on a copy reports the copy itself
    // and not its source. Hover comes from plusHoverChanged here, where the other items use
    // panelItemEntered.
    connect(row, &DMPanelItemListButton::plusHoverChanged, this, &DMToolPanel::plusHoverChanged);
    connect(row, &QAbstractButton::pressed, this, &DMToolPanel::modButtonClickedSlot);
    connect(row, &DMPanelItemListButton::buttonRightClicked, this, &DMToolPanel::buttonRightClicked);
}

DMPanelItemListButton* DMToolPanel::addModButton(bool ownsMod, int tabId, ImageMod* mod, bool showPlus,
                                                 bool editable)
{
    PanelTab* tab = findTab(tabId);
    if (!tab)
        return nullptr;
    auto* row = new DMPanelItemListButton(ownsMod, mod, showPlus, editable, content);
    connectRow(row);
    row->hide();
    tab->items.push(row);
    return row;
}

DMPanelItemListButton* DMToolPanel::addFileButton(int tabId, const DMString& path)
{
    PanelTab* tab = findTab(tabId);
    if (!tab)
        return nullptr;
    auto* row = new DMPanelItemListButton(path, content);
    connect(row, &QAbstractButton::pressed, this, &DMToolPanel::fileButtonClickedSlot);
    connect(row, &DMPanelItem::panelItemEntered, this, &DMToolPanel::panelItemEntered);
    row->hide();
    tab->items.push(row);
    return row;
}

DMPanelItemBigButton* DMToolPanel::addBigButton(int tabId, int commandId, const GrowString& title, bool showPlus,
                                                bool compact)
{
    PanelTab* tab = findTab(tabId);
    if (!tab)
        return nullptr;
    auto* button = new DMPanelItemBigButton(commandId, title, showPlus, content, compact ? 43 : 56);
    connect(button, &QAbstractButton::pressed, this, &DMToolPanel::comIDButtonClickedSlot);
    connect(button, &DMPanelItem::panelItemEntered, this, &DMToolPanel::panelItemEntered);
    button->hide();
    tab->items.push(button);
    return button;
}

DMPanelItemBigButton* DMToolPanel::addActionButton(int tabId, std::function<void(bool)> callback,
                                                   const GrowString& title, bool showPlus, bool compact)
{
    PanelTab* tab = findTab(tabId);
    if (!tab)
        return nullptr;
    auto* button = new DMPanelItemBigButton(std::move(callback), title, showPlus, content, compact ? 43 : 56);
    connect(button, &QAbstractButton::pressed, this, &DMToolPanel::actionButtonClickedSlot);
    connect(button, &DMPanelItem::panelItemEntered, this, &DMToolPanel::panelItemEntered);
    button->hide();
    tab->items.push(button);
    return button;
}

DMPanelItemListButton* DMToolPanel::insertPresetButton(bool ownsMod, int tabId, const GrowString& section,
                                                       ImageMod* mod, bool showPlus, bool editable, bool sorted)
{
    PanelTab* tab = findTab(tabId);
    if (!tab)
        return nullptr;
    auto* row = new DMPanelItemListButton(ownsMod, mod, showPlus, editable, content);
    connectRow(row);
    row->hide();
    const int header = headerIndex(*tab, section);
    if (header < 0) {
        // Without such a header the row goes to the end of the tab, and no row with the same label
        // is looked for.
        tab->items.push(row);
    } else {
        const GrowString label = mod ? mod->labelText : GrowString("");
        int at = header + 1;
        while (at < tab->items.count && isRow(tab->items.items[at])) {
            auto* existing = static_cast<DMPanelItemListButton*>(tab->items.items[at]);
            const ImageMod* existingMod = DMPanelItemListButton::resolvedMod(existing);
            const GrowString existingLabel = existingMod ? existingMod->labelText : GrowString("");
            // A row with the same label is replaced. With Favorites at 0, a copy of B at 1, a
            // header at 2 and rows A and B at 3 and 4, adding a new B drops the copy first, which
            // moves the old B to 3. After its removal, 3 is the place to go on from.
            if (existingLabel.equalsIgnoringCase(label)) {
                // Its copy may sit above the walk, so the walk's place is found again.
                dropFromFavorites(existing);
                at = tab->items.indexOf(existing);
                takeOutOfTabs(existing);
                delete existing;
                continue;
            }
            // Stops at the first row the new label does not sort after: Charlie passes Alpha and
            // goes in before Delta. Unsorted, the walk runs to the end of the section and the row
            // becomes its last.
            if (sorted && !sortsAfterIgnoringCase(label, existingLabel))
                break;
            ++at;
        }
        tab->items.insert(at, row);
    }
    relayout();
    update();
    return row;
}

// ---- changing ----

void DMToolPanel::clearTab(int tabId)
{
    PanelTab* tab = findTab(tabId);
    if (!tab)
        return;
    for (int32_t i = 0; i < tab->items.count; ++i) {
        // Items are set aside instead of deleted, because the press of one of them may be what is
        // refilling the tab, and its handler is then still running. Nothing is laid out here; that
        // is left until the tab has been filled again.
        DMPanelItem* item = tab->items.items[i];
        item->hide();
        item->setParent(nullptr);
        retiredItems.push(item);
    }
    tab->items.clear();
    // The records point at the retired rows, which go at the next tab click.
    tab->favoriteSources.clear();
    tab->favoriteCopies.clear();
}

void DMToolPanel::clearSection(int tabId, const GrowString& section)
{
    PanelTab* tab = findTab(tabId);
    if (!tab)
        return;
    const int header = headerIndex(*tab, section);
    if (header >= 0) {
        // The rows leave the list before any of them is dropped from the favourites, because
        // dropping removes copies from the same list and would shift the index this loop depends
        // on. The header stays, and relayout hides it while it has no rows.
        GrowArray<DMPanelItemListButton*> taken;
        while (header + 1 < tab->items.count && isRow(tab->items.items[header + 1])) {
            taken.push(static_cast<DMPanelItemListButton*>(tab->items.items[header + 1]));
            tab->items.removeAt(header + 1);
        }
        for (int32_t i = 0; i < taken.count; ++i) {
            dropFromFavorites(taken.items[i]);
            takeOutOfTabs(taken.items[i]);
            delete taken.items[i];
        }
    }
    relayout();
    update();
}

void DMToolPanel::removeItem(DMPanelItem* item)
{
    if (!item)
        return;
    // A favourite's copy must not outlive the row it stands for.
    if (DMPanelItemListButton* row = asRow(item))
        dropFromFavorites(row);
    takeOutOfTabs(item);
    item->setParent(nullptr);
    delete item;
    relayout();
    update();
}

void DMToolPanel::takeOutOfTabs(DMPanelItem* item)
{
    for (int32_t i = 0; i < tabs.count; ++i)
        removeValue(tabs.items[i]->items, item);
}

void DMToolPanel::setCurrentTab(int id)
{
    // Switches without emitting tabClicked, which is sent only when a tab button is clicked.
    currentTab_ = id;
    relayout();
}

void DMToolPanel::setSectionCollapsed(int tabId, const GrowString& section, bool collapsed)
{
    PanelTab* tab = findTab(tabId);
    if (!tab)
        return;
    bool matched = false;
    // Sections may share a title, so the walk covers every matching header and the layout is
    // redone once at the end.
    for (int32_t i = 0; i < tab->items.count; ++i) {
        DMPanelItemHeader* header = asHeader(tab->items.items[i]);
        if (header && header->title == section) {
            header->collapsed = collapsed;
            header->update();
            matched = true;
        }
    }
    if (matched)
        relayout();
}

void DMToolPanel::setPanelHidden(bool hidden)
{
    setVisible(!hidden);
}

// ---- favourites ----

DMPanelItemListButton* DMToolPanel::addToFavorites(DMPanelItemListButton* row)
{
    // Gives null for a copy, for a row that no tab lists and for a tab without a Favorites header.
    // A row that is already a favourite gives back its existing copy.
    if (!row || row->isFavoriteCopy)
        return nullptr;
    PanelTab* tab = tabOfItem(row);
    if (!tab)
        return nullptr;
    const int favorites = headerIndex(*tab, GrowString(kFavorites));
    if (favorites < 0)
        return nullptr;
    // One copy per row: a second would be left behind when the first is removed.
    const int known = tab->favoriteSources.indexOf(row);
    if (known >= 0) {
        for (int32_t i = 0; i < tab->favoriteCopies.count; ++i)
            if (tab->favoriteCopies.items[i]->sourceRow == row)
                return tab->favoriteCopies.items[i];
    }
    auto* copy = new DMPanelItemListButton(row, content);
    connectRow(copy);
    copy->hide();
    // The copy goes to the end of the Favorites section. With the header at 0, copies at 1 and 2
    // and the next header at 3, it is inserted at 3 and that header moves to 4. It is also pushed
    // last in favoriteCopies, so both lists keep the same order.
    int at = favorites + 1;
    while (at < tab->items.count && !asHeader(tab->items.items[at]))
        ++at;
    tab->items.insert(at, copy);
    tab->favoriteSources.push(row);
    tab->favoriteCopies.push(copy);
    relayout();
    update();
    return copy;
}

void DMToolPanel::dropFromFavorites(DMPanelItemListButton* row)
{
    for (int32_t t = 0; t < tabs.count; ++t) {
        PanelTab* tab = tabs.items[t];
        // For a copy only the records are cleared; the caller takes the copy out of the tab and
        // deletes it. For a source row the copy is removed and scheduled for deletion here.
        // Neither case lays out the panel, so callers do that when they are done.
        if (row->isFavoriteCopy) {
            if (tab->favoriteCopies.indexOf(row) >= 0) {
                removeValue(tab->favoriteCopies, row);
                removeValue(tab->favoriteSources, row->sourceRow);
            }
            continue;
        }
        for (int32_t i = 0; i < tab->favoriteCopies.count; ++i) {
            DMPanelItemListButton* copy = tab->favoriteCopies.items[i];
            if (copy->sourceRow != row)
                continue;
            tab->favoriteCopies.removeAt(i);
            removeValue(tab->favoriteSources, row);
            takeOutOfTabs(copy);
            copy->hide();
            copy->setParent(nullptr);
            // The copy may be the row whose own press got us here.
            copy->deleteLater();
            break;
        }
    }
}

void DMToolPanel::removeFromFavorites(DMPanelItemListButton* row)
{
    DMPanelItemListButton* source = sourceOf(row);
    if (!source)
        return;
    PanelTab* tab = tabOfItem(source);
    if (!tab)
        return;
    for (int32_t i = 0; i < tab->favoriteCopies.count; ++i) {
        DMPanelItemListButton* copy = tab->favoriteCopies.items[i];
        // Matched by sourceRow and not by position, because moveFavorite reorders favoriteCopies
        // but leaves favoriteSources alone, so equal indexes need not belong together.
        if (copy->sourceRow != source)
            continue;
        removeValue(tab->favoriteSources, source);
        tab->favoriteCopies.removeAt(i);
        takeOutOfTabs(copy);
        copy->hide();
        copy->setParent(nullptr);
        // The copy may be the row whose own press got us here: it goes once the press
        // has been handled.
        copy->deleteLater();
        relayout();
        update();
        return;
    }
}

void DMToolPanel::toggleFavorite(DMPanelItemListButton* row)
{
    DMPanelItemListButton* source = sourceOf(row);
    PanelTab* tab = source ? tabOfItem(source) : nullptr;
    if (!tab)
        return;
    // favoriteSources answers whether a row is a favourite; the row passed in may be the copy or
    // its source.
    if (tab->favoriteSources.indexOf(source) >= 0)
        removeFromFavorites(source);
    else
        addToFavorites(source);
}

void DMToolPanel::moveFavorite(DMPanelItemListButton* copy, int step)
{
    PanelTab* tab = tabOfItem(copy);
    if (!tab)
        return;
    const int i = tab->favoriteCopies.indexOf(copy);
    // A move past either end of the favourites is ignored, which also keeps a copy from crossing
    // its section's header.
    if (i < 0 || i + step < 0 || i + step >= tab->favoriteCopies.count)
        return;
    tab->favoriteCopies.removeAt(i);
    // The index still fits after the removal: moving B one down in A, B, C leaves A, C, and
    // inserting at 2 gives A, C, B. The same step is then repeated in the tab's items, so the
    // records and the display agree.
    tab->favoriteCopies.insert(i + step, copy);
    const int k = tab->items.indexOf(copy);
    if (k + step >= 0 && k + step < tab->items.count) {
        tab->items.removeAt(k);
        tab->items.insert(k + step, copy);
    }
    relayout();
    update();
}

// ---- queries ----

GrowStringArray DMToolPanel::collapsedSections(int tabId) const
{
    GrowStringArray titles;
    PanelTab* tab = findTab(tabId);
    if (!tab)
        return titles;
    for (int32_t i = 0; i < tab->items.count; ++i) {
        const DMPanelItemHeader* header = asHeader(tab->items.items[i]);
        if (header && header->collapsed)
            titles.push(header->title);
    }
    return titles;
}

GrowArray<PanelSection> DMToolPanel::sectionsOfTab(int tabId) const
{
    GrowArray<PanelSection> sections;
    PanelTab* tab = findTab(tabId);
    if (!tab)
        return sections;
    for (int32_t i = 0; i < tab->items.count; ++i) {
        DMPanelItem* item = tab->items.items[i];
        if (const DMPanelItemHeader* header = asHeader(item)) {
            PanelSection section;
            section.name = header->title;
            section.expanded = !header->collapsed;
            sections.push(section);
        } else if (isRow(item) && sections.count > 0) {
            sections.items[sections.count - 1].mods.push(
                DMPanelItemListButton::resolvedMod(static_cast<DMPanelItemListButton*>(item)));
        }
    }
    return sections;
}

GrowArray<ImageMod*> DMToolPanel::modsOfTab(int tabId, const GrowString& section) const
{
    GrowArray<ImageMod*> mods;
    PanelTab* tab = findTab(tabId);
    if (!tab)
        return mods;
    const DMPanelItemHeader* nearest = nullptr;
    for (int32_t i = 0; i < tab->items.count; ++i) {
        DMPanelItem* item = tab->items.items[i];
        if (const DMPanelItemHeader* header = asHeader(item)) {
            nearest = header;
            continue;
        }
        if (!isRow(item))
            continue;
        // An empty section name takes the rows of the whole tab, including favourite copies. A
        // given name matches the closest header above, so sections that share a title all
        // contribute.
        if (section.length() > 0 && !(nearest && nearest->title == section))
            continue;
        mods.push(DMPanelItemListButton::resolvedMod(static_cast<DMPanelItemListButton*>(item)));
    }
    return mods;
}

GrowArray<ImageMod*> DMToolPanel::presetMods() const
{
    GrowArray<ImageMod*> mods;
    // Follows favoriteCopies and so returns the favourites in the order shown. If no tab has id 1,
    // the first tab is used, as findTab does.
    PanelTab* tab = findTab(1);
    if (!tab)
        return mods;
    for (int32_t i = 0; i < tab->favoriteCopies.count; ++i)
        mods.push(DMPanelItemListButton::resolvedMod(tab->favoriteCopies.items[i]));
    return mods;
}

// ---- layout ----

void DMToolPanel::relayout()
{
    PanelTab* tab = findTab(currentTab_);
    // The menu and the visibility of all items are rebuilt from nothing, so headers and rows that
    // went away or belong to another tab leave no trace. Items ahead of the first header are
    // visible, because rowsVisible starts out true.
    sectionMenu->clear();
    for (int32_t t = 0; t < tabs.count; ++t)
        for (int32_t i = 0; i < tabs.items[t]->items.count; ++i)
            tabs.items[t]->items.items[i]->hide();

    int y = 8;
    if (tab) {
        bool rowsVisible = true;
        for (int32_t i = 0; i < tab->items.count; ++i) {
            DMPanelItem* item = tab->items.items[i];
            if (DMPanelItemHeader* header = asHeader(item)) {
                // A header counts as empty unless a row follows it directly. It then gets neither
                // a place nor a menu entry, and whatever comes after it stays hidden up to the
                // next header that is shown.
                const bool empty = i + 1 >= tab->items.count || !isRow(tab->items.items[i + 1]);
                if (empty && header->title != GrowString(kFavorites)) {
                    rowsVisible = false;
                    continue;
                }
                // The menu entry can outlive its header, so it holds a guarded pointer that turns
                // null when the header is deleted.
                QPointer<DMPanelItemHeader> chosen(header);
                sectionMenu->addAction(QString::fromUtf8(header->title.c_str()), this, [this, chosen] {
                    if (chosen)
                        sectionChosen(chosen);
                });
                header->move(0, y);
                header->show();
                y += header->height();
                rowsVisible = !header->collapsed;
                continue;
            }
            if (rowsVisible) {
                item->move(0, y);
                item->show();
                y += item->height();
            }
        }
    }
    for (int32_t i = 0; i < tabButtons.count; ++i)
        tabButtons.items[i]->setActive(tabButtons.items[i]->tabId() == currentTab_);
    // y has ended up as the full height of the shown items, and the scroll range is worked out
    // from it. The range therefore has to be set before the saved position is restored below.
    content->setFixedSize(background->width(), y);
    updateScrollRange();
    layoutGeometry();
    const int at = tabIndex(currentTab_);
    if (at >= 0)
        scrollBar->setPosition(tabScrollPositions.items[at], true);
}

void DMToolPanel::updateScrollRange()
{
    const float contentHeight = float(content->height());
    const float maximum = std::max(0.0f, contentHeight - float(background->height()));
    // With 300 pixels visible of 1200 the maximum is 900 and the page 300 / 1200 * 900 = 225.
    // Content that fits gives 0 for both, and the test for a positive height avoids dividing by
    // zero.
    const float page = contentHeight > 0 ? float(background->height()) / contentHeight * maximum : 0.0f;
    scrollBar->setRange(0.0f, maximum, page);
}

void DMToolPanel::layoutGeometry()
{
    // The 32 pixels on the right are kept for the tab buttons. A panel 232 wide gets a background
    // of 200, with the scroll bar at 193.
    background->setFixedSize(std::max(0, width() - 32), height());
    closeHover();
    content->setFixedWidth(background->width());
    scrollBar->move(background->width() - 7, 0);
    scrollBar->setFixedSize(7, background->height());
    updateScrollRange();

    const int x = background->x() + background->width();
    const int firstWidth = tabButtons.count > 0 ? tabButtons.items[0]->width() : menuButton->width();
    menuButton->move(x + (firstWidth - menuButton->width()) / 2, 65);
    // The menu button starts at 65, so the first tab begins 5 pixels below it. The final y becomes
    // the minimum height, which keeps the last tab button from being cut off.
    int y = menuButton->height() + 70;
    for (int32_t i = 0; i < tabButtons.count; ++i) {
        DMTabButton* button = tabButtons.items[i];
        button->updateSize();
        button->move(x, y);
        y += button->height();
    }
    setMinimumHeight(y);

    for (int32_t t = 0; t < tabs.count; ++t)
        for (int32_t i = 0; i < tabs.items[t]->items.count; ++i) {
            // Items of all tabs are resized, not just the visible ones, so a tab has the right
            // width when it is next shown.
            DMPanelItem* item = tabs.items[t]->items.items[i];
            item->resize(content->width(), item->height());
        }
}

// ---- pointer ----

void DMToolPanel::wheelEvent(QWheelEvent* event)
{
    // Turning the wheel away from the user gives a positive delta, while scroll positions grow
    // downwards, hence the minus sign.
    scrollBar->addMomentum(-float(event->angleDelta().y()), false);
    event->accept();
}

void DMToolPanel::leaveEvent(QEvent* event)
{
    closeHover();
    QWidget::leaveEvent(event);
}

void DMToolPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutGeometry();
}

void DMToolPanel::scrollerScrolled(float scrollPos)
{
    closeHover();
    // The widget moves by whole pixels, but the exact value is remembered: 37.6 moves content to
    // -37 and stores 37.6 for the current tab.
    content->move(0, -int(scrollPos));
    const int at = tabIndex(currentTab_);
    if (at >= 0)
        tabScrollPositions.items[at] = scrollPos;
}

void DMToolPanel::closeHover()
{
    // hoverOpen_ makes repeated calls harmless, so scrolling, resizing and presses can all call
    // this and listeners hear of the end once. The null mod also ends a hover that began with
    // fileHovered.
    if (!hoverPreviewsEnabled || !hoverOpen_)
        return;
    hoverOpen_ = false;
    hoveredItem = nullptr;
    emit imageModHovered(nullptr, false);
}

void DMToolPanel::hoverItem(DMPanelItem* item)
{
    if (!hoverPreviewsEnabled)
        return;
    DMPanelItemListButton* row = asRow(item);
    if (!row) {
        closeHover();
        return;
    }
    if (ImageMod* mod = DMPanelItemListButton::resolvedMod(row)) {
        const bool bright = row->plusPixmap == DMPanelItemListButton::PlusBright;
        // The signal carries true only for state 1, which means no plus is shown or the plus is
        // bright. A hovered star and a dim plus both send false.
        const int state = row->starHovered ? 2 : (!row->showPlus || bright) ? 1 : 0;
        emit imageModHovered(mod, state == 1);
    } else if (!row->path.empty()) {
        emit fileHovered(row->path);
    }
    hoveredItem = row;
    hoverOpen_ = true;
}

void DMToolPanel::panelItemEntered(DMPanelItem* which)
{
    hoverItem(which);
}

void DMToolPanel::plusHoverChanged(DMPanelItemListButton* which)
{
    hoverItem(which);
}

// ---- presses ----

bool DMToolPanel::appendFromPlus(bool showPlus, bool brightPlus)
{
    // False only while a plus is shown and is not bright. A button without a plus therefore always
    // appends.
    return !(showPlus && !brightPlus);
}

void DMToolPanel::modButtonClickedSlot()
{
    auto* row = qobject_cast<DMPanelItemListButton*>(sender());
    if (!row)
        return;
    closeHover();
    // A press on the star is reported through the last argument, with append false, whatever the
    // plus looks like.
    if (row->starHovered)
        emit modButtonClicked(row, false, true);
    else
        emit modButtonClicked(row, appendFromPlus(row->showPlus, row->plusPixmap == DMPanelItemListButton::PlusBright),
                              false);
}

void DMToolPanel::fileButtonClickedSlot()
{
    auto* row = qobject_cast<DMPanelItemListButton*>(sender());
    if (!row)
        return;
    closeHover();
    emit fileButtonClicked(row->path);
}

void DMToolPanel::comIDButtonClickedSlot()
{
    auto* button = qobject_cast<DMPanelItemBigButton*>(sender());
    if (!button)
        return;
    emit comIDButtonClicked(button,
                            appendFromPlus(button->showPlus, button->plusPixmap == DMPanelItemBigButton::PlusBright));
}

void DMToolPanel::actionButtonClickedSlot()
{
    auto* button = qobject_cast<DMPanelItemBigButton*>(sender());
    // Calling an empty std::function would throw, so a button without a callback is ignored.
    if (!button || !button->callback)
        return;
    // A copy: the callback may refill the tab that holds the button.
    const std::function<void(bool)> run = button->callback;
    run(appendFromPlus(button->showPlus, button->plusPixmap == DMPanelItemBigButton::PlusBright));
}

void DMToolPanel::headerToggled(DMPanelItemHeader*)
{
    relayout();
}

void DMToolPanel::tabButtonClicked()
{
    // The sender is a tab button and not a panel item, so this is where the items set aside by
    // clearTab are finally deleted.
    for (int32_t i = 0; i < retiredItems.count; ++i)
        delete retiredItems.items[i];
    retiredItems.clear();
    closeHover();
    auto* button = qobject_cast<DMTabButton*>(sender());
    if (!button)
        return;
    currentTab_ = button->tabId();
    relayout();
    // The new tab is current and laid out before listeners hear of it, so they can query or refill
    // it straight away.
    emit tabClicked(currentTab_);
    button->setActive(true);
}

void DMToolPanel::sectionChosen(DMPanelItemHeader* header)
{
    PanelTab* tab = tabOfItem(header);
    if (!tab)
        return;
    if (header->collapsed) {
        for (int32_t i = 0; i < tab->items.count; ++i) {
            DMPanelItemHeader* same = asHeader(tab->items.items[i]);
            if (same && same->title == header->title) {
                same->collapsed = false;
                same->update();
            }
        }
        relayout();
    }
    // Read only after relayout, which gives the header its place once sections have opened. Its y
    // is measured within content and can serve as the scroll position directly, replacing the one
    // relayout restored.
    scrollBar->setPosition(float(header->y()), true);
}

void DMToolPanel::buttonRightClicked(DMPanelItemListButton* myButton)
{
    if (!myButton)
        return;
    auto* menu = new QMenu(this);
    applyStyleSheet(menu, floatingMenuStyleSheet());
    // The menu hides before the chosen action runs, so deletion is put off until control is back
    // in the event loop.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // popup returns at once, and the row may be deleted while the menu is open; each action
    // therefore checks this pointer first.
    QPointer<DMPanelItemListButton> row(myButton);
    if (myButton->isFavoriteCopy) {
        menu->addAction(QStringLiteral("Move Up"), this, [this, row] {
            if (row)
                moveFavorite(row, -1);
        });
        menu->addAction(QStringLiteral("Move Down"), this, [this, row] {
            if (row)
                moveFavorite(row, 1);
        });
        menu->addAction(QStringLiteral("Remove Favorite"), this, [this, row] {
            if (row)
                removeFromFavorites(sourceOf(row));
        });
    } else {
        QAction* add = menu->addAction(QStringLiteral("Add To Favorites"), this, [this, row] {
            if (row)
                addToFavorites(row);
        });
        PanelTab* current = findTab(currentTab_);
        // Greyed out when the row already has a copy in the current tab.
        add->setEnabled(!(current && current->favoriteSources.indexOf(myButton) >= 0));
        if (myButton->editable) {
            menu->addAction(QStringLiteral("Update To Current"), this, [this, row] {
                if (row)
                    emit updateButtonClicked(row);
            });
            menu->addAction(QStringLiteral("Delete"), this, [this, row] {
                if (row)
                    emit deleteButtonClicked(row);
            });
        }
    }
    // The offset puts the menu's corner up and left of the pointer, so the pointer starts inside
    // the menu.
    menu->popup(QCursor::pos() - QPoint(10, 10));
}

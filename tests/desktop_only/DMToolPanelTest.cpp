// The side panel: which items a tab shows, a scroll position per tab, the press rules
// of rows with and without a plus and of the star area, favourites (made, restored,
// moved, dropped with their row), same-label presets replacing their row, retired rows
// outliving their own press, hover reports, the section menu and the queries.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "desktop_only/DMPanelItemBigButton.h"
#include "desktop_only/DMPanelItemHeader.h"
#include "desktop_only/DMPanelItemListButton.h"
#include "desktop_only/DMTabBar.h"
#include "desktop_only/DMToolPanel.h"
#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"
#include "mods/ImageMod.h"

namespace {

// A minimal mod for the rows. It hands one text to both arguments of the base class, and
// createInstance() makes another mod with the same label.
class LabelMod : public ImageMod {
public:
    explicit LabelMod(const char* label) : ImageMod(label, label) {}
    ImageMod* createInstance() const override { return new LabelMod(labelText.c_str()); }
};

GrowString gs(const char* text)
{
    return GrowString(text);
}

// Builds a panel 224 wide and 500 high with three tabs whose ids, 0 to 2, equal their positions,
// so the tests can use one number for both.
class DMToolPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(400, 500);
        panel = new DMToolPanel(host.get());
        panel->setGeometry(0, 0, 224, 500);
        panel->addTab(0, gs("Adjustments"));
        panel->addTab(1, gs("Presets"));
        panel->addTab(2, gs("File Browser"));
    }
    // The host goes first and takes the panel and its rows with it, because the rows point to the
    // mods. Deleting the mods first would leave those pointers dangling while the rows are still
    // alive.
    void TearDown() override
    {
        host.reset();
        for (ImageMod* mod : mods)
            delete mod;
    }

    // The fixture keeps the mod and deletes it in TearDown(). Presets are given their own new
    // LabelMod instead, which never enters this list, so it is not deleted here.
    ImageMod* mod(const char* label)
    {
        mods.push_back(new LabelMod(label));
        return mods.back();
    }
    DMPanelItemListButton* row(int tab, const char* label, bool plus = false)
    {
        return panel->addModButton(false, tab, mod(label), plus, false);
    }
    // Falls back to tab 0 when no tab is current (currentTab() below 0) and otherwise selects the
    // same tab again, so a test can pick its tab first. Processing events lets the pending show
    // and layout events run before anything is measured.
    void show()
    {
        panel->setCurrentTab(panel->currentTab() < 0 ? 0 : panel->currentTab());
        host->show();
        QApplication::processEvents();
    }
    // Paints the item so its plus and star areas exist.
    static void paint(QWidget* item) { item->grab(); }
    // Sends a move with no button held, which is a hover. The real pointer stays where it is.
    static void moveTo(QWidget* item, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(item, &move);
    }
    // Sends a press and its release straight to the item, so handlers connected to the panel's
    // signals have run when this returns.
    static void press(QWidget* item, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent down(QEvent::MouseButtonPress, at, button, button, Qt::NoModifier);
        QApplication::sendEvent(item, &down);
        // The release goes to the same item after the press was handled. An item removed by a
        // press handler must therefore still exist here, which the tests on starring off and on
        // clearing a tab depend on.
        QMouseEvent up(QEvent::MouseButtonRelease, at, button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(item, &up);
    }
    // Turns the items on show into strings, in list order: "# " before a header, brackets round a
    // big button, and the bare label for a list row. It asks isHidden(), not isVisible(), so the
    // answer does not depend on the host being shown.
    std::vector<std::string> shownTitles(int tab)
    {
        std::vector<std::string> shown;
        for (int32_t i = 0; i < panel->findTab(tab)->items.count; ++i) {
            DMPanelItem* item = panel->findTab(tab)->items.items[i];
            if (item->isHidden())
                continue;
            if (auto* header = qobject_cast<DMPanelItemHeader*>(item))
                shown.push_back("# " + std::string(header->title.c_str()));
            else if (auto* big = qobject_cast<DMPanelItemBigButton*>(item))
                shown.push_back("[" + std::string(big->title.c_str()) + "]");
            else
                shown.push_back(item->label.c_str());
        }
        return shown;
    }
    DMTabButton* tabButton(int i) { return panel->tabButtons.items[i]; }

    std::unique_ptr<QWidget> host;
    DMToolPanel* panel = nullptr;
    std::vector<ImageMod*> mods;
};

TEST_F(DMToolPanelTest, EmptySectionsHideWithTheirButtonsExceptFavorites)
{
    panel->addBigButton(0, 0, gs("Crop"), false, true);
    panel->addHeader(0, gs("Favorites"), true, gs(""));
    panel->addHeader(0, gs("Empty"), true, gs(""));
    panel->addBigButton(0, 1, gs("Under Empty"), false, false);
    panel->addHeader(0, gs("Basics"), true, gs(""));
    row(0, "Exposure");
    panel->addHeader(0, gs("Last"), true, gs(""));
    show();
    // "Empty" and "Last" have no rows, so their headers hide. A big button does not count as a
    // row, so "Under Empty" hides with its section. "Crop" stands above the first header and
    // stays, and "Favorites" stays although it is empty.
    EXPECT_EQ(shownTitles(0), (std::vector<std::string>{"[Crop]", "# Favorites", "# Basics", "Exposure"}));
    // The section menu lists what shows.
    ASSERT_EQ(panel->sectionMenu->actions().size(), 2);
    // The menu has the two visible headers in order, "Favorites" at 0 and "Basics" at 1.
    EXPECT_EQ(panel->sectionMenu->actions()[1]->text(), QStringLiteral("Basics"));
    // Collapsing hides the rows, not the header.
    panel->setSectionCollapsed(0, gs("Basics"), true);
    EXPECT_EQ(shownTitles(0), (std::vector<std::string>{"[Crop]", "# Favorites", "# Basics"}));
    EXPECT_EQ(panel->collapsedSections(0).count, 1);
    // Items of other tabs stay hidden.
    row(1, "Preset");
    panel->relayout();
    // Tab 0 is current, so the new row in tab 1 stays hidden after a fresh layout.
    EXPECT_TRUE(shownTitles(1).empty());
}

TEST_F(DMToolPanelTest, EachTabComesBackToItsOwnScrollPosition)
{
    // Both tabs need more rows than fit the 500 pixels of the panel, or the positions 300 and 120
    // would be out of reach.
    for (int i = 0; i < 40; ++i)
        row(0, "Effect");
    for (int i = 0; i < 30; ++i)
        row(1, "Preset");
    show();
    panel->scrollBar->setPosition(300.0f, true);
    // Scrolling moves the content widget up, so a position of 300 shows as y -300.
    EXPECT_EQ(panel->content->y(), -300);
    tabButton(1)->click();
    EXPECT_EQ(panel->currentTab(), 1);
    EXPECT_EQ(panel->content->y(), 0) << "a tab never scrolled starts at the top";
    panel->scrollBar->setPosition(120.0f, true);
    tabButton(0)->click();
    // Tab 1 was scrolled to 120 in between, so coming back to -300 shows that the position is
    // stored per tab and not shared.
    EXPECT_EQ(panel->content->y(), -300);
    tabButton(1)->click();
    EXPECT_EQ(panel->content->y(), -120);
}

// (row has a plus, pointer over the plus) -> the append value a press reports.
struct PressCase {
    bool plus;
    bool overPlus;
    bool append;
};

TEST_F(DMToolPanelTest, ARowWithAPlusAppendsOnlyOverThePlus)
{
    // The rule is append = no plus, or pointer over the plus. A row without a plus appends
    // wherever it is pressed; one with a plus does so only at its right end.
    const PressCase cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
    DMPanelItemListButton* plain = row(0, "Plain", false);
    DMPanelItemListButton* plussed = row(0, "Plussed", true);
    show();
    QSignalSpy clicks(panel, &DMToolPanel::modButtonClicked);
    for (const PressCase& c : cases) {
        DMPanelItemListButton* r = c.plus ? plussed : plain;
        paint(r);
        // Four pixels from the right edge lies in the plus area. The same point is used on the
        // plain row, where it has no special meaning.
        const QPoint at = c.overPlus ? QPoint(r->width() - 4, 18) : QPoint(r->width() / 2, 18);
        // The move comes before the press so that the row's hover state agrees with the point that
        // is pressed.
        moveTo(r, at);
        press(r, at);
        ASSERT_EQ(clicks.size(), 1);
        // The signal's arguments are the row, the append flag and the star flag.
        EXPECT_EQ(clicks[0][1].toBool(), c.append) << c.plus << c.overPlus;
        EXPECT_FALSE(clicks[0][2].toBool());
        // Clearing keeps index 0 on the click of the current case.
        clicks.clear();
    }
}

TEST_F(DMToolPanelTest, APressInTheStarAreaReportsTheStarOnly)
{
    DMPanelItemListButton* r = row(0, "Exposure");
    show();
    paint(r);
    QSignalSpy clicks(panel, &DMToolPanel::modButtonClicked);
    // starRect is read only after paint(), which sets it.
    const QPoint star = r->starRect.center();
    moveTo(r, star);
    EXPECT_TRUE(r->starHovered);
    press(r, star);
    ASSERT_EQ(clicks.size(), 1);
    // This row has no plus, so a press elsewhere on it would report append as true. The star turns
    // that off and sets the star flag alone.
    EXPECT_FALSE(clicks[0][1].toBool());
    EXPECT_TRUE(clicks[0][2].toBool());
}

TEST_F(DMToolPanelTest, ARightPressNeverPresses)
{
    DMPanelItemListButton* r = row(0, "Exposure");
    panel->addHeader(0, gs("Basics"), true, gs(""));
    // Index 1, because the row was added before the header.
    auto* header = qobject_cast<DMPanelItemHeader*>(panel->findTab(0)->items.items[1]);
    show();
    QSignalSpy pressed(r, &QAbstractButton::pressed);
    QSignalSpy right(r, &DMPanelItemListButton::buttonRightClicked);
    QSignalSpy clicks(panel, &DMToolPanel::modButtonClicked);
    QSignalSpy toggled(header, &DMPanelItemHeader::headerToggled);
    // A menu opened by the right press may run its own event loop and hold up the test. The timer
    // fires in that loop and closes the menu.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    press(r, QPoint(50, 18), Qt::RightButton);
    press(header, QPoint(50, 20), Qt::RightButton);
    EXPECT_EQ(pressed.size(), 0);
    EXPECT_EQ(clicks.size(), 0);
    // The row answers with its own right-click signal, while neither pressed nor the panel's click
    // signal is sent.
    EXPECT_EQ(right.size(), 1);
    EXPECT_EQ(toggled.size(), 0);
    EXPECT_FALSE(header->collapsed);
    // A left press at the same point does toggle the header, which shows that the button and not
    // the place made the difference.
    press(header, QPoint(50, 20));
    EXPECT_EQ(toggled.size(), 1);
    EXPECT_TRUE(header->collapsed);
    // Closes a menu that is still open, so that it cannot take the mouse or keyboard in a later
    // test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(w))
            w->close();
}

TEST_F(DMToolPanelTest, FavoritesCopyRowsAndCanBeMovedAndRemoved)
{
    panel->addHeader(0, gs("Favorites"), true, gs(""));
    panel->addHeader(0, gs("Basics"), true, gs(""));
    DMPanelItemListButton* a = row(0, "A");
    DMPanelItemListButton* b = row(0, "B");
    DMPanelItemListButton* c = row(0, "C");
    show();
    // Copies are added at the end of the favourites, so the order is that of the calls, C before
    // A, and not that of the rows below.
    DMPanelItemListButton* copyC = panel->addToFavorites(c);
    DMPanelItemListButton* copyA = panel->addToFavorites(a);
    ASSERT_NE(copyC, nullptr);
    EXPECT_EQ(panel->addToFavorites(copyC), nullptr) << "a copy is never copied";
    EXPECT_EQ(panel->addToFavorites(a), copyA) << "a row has one copy";
    EXPECT_EQ(shownTitles(0), (std::vector<std::string>{"# Favorites", "C", "A", "# Basics", "A", "B", "C"}));
    // A copy leads back to its source row, and the mod is found there.
    EXPECT_EQ(DMPanelItemListButton::resolvedMod(copyA), a->mod);

    panel->moveFavorite(copyC, -1);  // already first
    panel->moveFavorite(copyA, 1);   // already last
    // Index 0 is the "Favorites" header, so the first copy is at 1.
    EXPECT_EQ(shownTitles(0)[1], "C");
    panel->moveFavorite(copyA, -1);
    EXPECT_EQ(shownTitles(0), (std::vector<std::string>{"# Favorites", "A", "C", "# Basics", "A", "B", "C"}));
    // favoriteCopies has to follow the order on screen, or later moves would start from the wrong
    // place.
    EXPECT_EQ(panel->findTab(0)->favoriteCopies.items[0], copyA);

    // From A, C the first toggle adds B at the end, giving A, C, B. The second one is given the
    // copy of A and removes it, which leaves C, B.
    panel->toggleFavorite(b);
    panel->toggleFavorite(copyA);  // a copy stands for its row
    QApplication::processEvents();
    EXPECT_EQ(shownTitles(0), (std::vector<std::string>{"# Favorites", "C", "B", "# Basics", "A", "B", "C"}));
    // The list of sources shrinks and grows together with the copies: two copies, two sources.
    EXPECT_EQ(panel->findTab(0)->favoriteSources.count, 2);
}

TEST_F(DMToolPanelTest, AFavoriteWithoutItsHeaderOrTabIsRefused)
{
    DMPanelItemListButton* r = row(0, "A");
    show();
    // Tab 0 has no "Favorites" header, so there is no place for a copy and the result is null.
    EXPECT_EQ(panel->addToFavorites(r), nullptr);
    // This row was never added to the panel, so no tab can be found for it.
    DMPanelItemListButton loose(false, mod("Loose"), false, false, nullptr);
    EXPECT_EQ(panel->addToFavorites(&loose), nullptr);
    panel->removeFromFavorites(r);  // no copy: nothing changes
    EXPECT_EQ(panel->findTab(0)->items.count, 1);
}

// The star of a favourites copy removes the copy from under its own press.
TEST_F(DMToolPanelTest, StarringOffACopyFromItsOwnPressIsSafe)
{
    panel->addHeader(0, gs("Favorites"), true, gs(""));
    DMPanelItemListButton* a = row(0, "A");
    show();
    // The QPointer turns null when the row is destroyed, so the test can ask about it afterwards
    // without touching freed memory.
    QPointer<DMPanelItemListButton> copy(panel->addToFavorites(a));
    // The handler runs while the copy is still handling its press, so toggleFavorite() removes the
    // very widget that sent the signal.
    QObject::connect(panel, &DMToolPanel::modButtonClicked, panel, [this](DMPanelItemListButton* r, bool, bool star) {
        if (star)
            panel->toggleFavorite(r);
    });
    paint(copy);
    moveTo(copy, copy->starRect.center());
    press(copy, copy->starRect.center());
    // The copy leaves the panel's lists at once, although the widget itself still exists.
    EXPECT_EQ(panel->findTab(0)->favoriteCopies.count, 0);
    QApplication::processEvents();
    // processEvents() does not carry out deleteLater() here, so the deferred deletes are sent by
    // name.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(shownTitles(0), (std::vector<std::string>{"# Favorites", "A"}));
}

TEST_F(DMToolPanelTest, RemovingARowTakesItsFavoriteWithIt)
{
    panel->addHeader(1, gs("Favorites"), true, gs(""));
    panel->addHeader(1, gs("Mine"), true, gs(""));
    DMPanelItemListButton* preset = panel->insertPresetButton(true, 1, gs("Mine"), new LabelMod("Warm"), true, true,
                                                              true);
    // Chosen before show(), which keeps the current tab when there is one.
    panel->setCurrentTab(1);
    show();
    panel->addToFavorites(preset);
    // The favourite is a second row for the same preset, yet the preset is counted once.
    EXPECT_EQ(panel->presetMods().count, 1);
    panel->removeItem(preset);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel->presetMods().count, 0);
    // Both the preset and its copy are gone. "Mine" has no rows left and hides, while "Favorites"
    // stays when empty.
    EXPECT_EQ(shownTitles(1), (std::vector<std::string>{"# Favorites"}));
}

TEST_F(DMToolPanelTest, APresetWithTheSameLabelReplacesItsRowInPlace)
{
    panel->addHeader(1, gs("Favorites"), true, gs(""));
    panel->addHeader(1, gs("Mine"), true, gs(""));
    // The last argument asks for sorted insertion. Letter case is ignored, so "alpha" goes before
    // "Beta" although capitals come first in ASCII.
    for (const char* label : {"Beta", "alpha", "Delta"})
        panel->insertPresetButton(true, 1, gs("Mine"), new LabelMod(label), true, true, true);
    EXPECT_EQ(shownTitles(1).size(), 0u);  // not the current tab
    panel->setCurrentTab(1);
    show();
    EXPECT_EQ(shownTitles(1), (std::vector<std::string>{"# Favorites", "# Mine", "alpha", "Beta", "Delta"}));
    // The items are "Favorites", "Mine", "alpha" and "Beta", so index 3 is Beta. The copy is added
    // after the first header and shifts the later indexes, so the row is looked up first.
    panel->addToFavorites(qobject_cast<DMPanelItemListButton*>(panel->findTab(1)->items.items[3]));
    // "BETA" matches "Beta" because labels are compared without regard to case. The new row takes
    // the old one's place between alpha and Delta.
    panel->insertPresetButton(true, 1, gs("Mine"), new LabelMod("BETA"), true, true, true);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownTitles(1), (std::vector<std::string>{"# Favorites", "# Mine", "alpha", "BETA", "Delta"}));
    EXPECT_EQ(panel->findTab(1)->favoriteCopies.count, 0) << "the replaced row's favourite goes";
    // Unsorted: at the end of the section; a name no header has: the end of the tab.
    panel->insertPresetButton(true, 1, gs("Mine"), new LabelMod("Aaa"), true, true, false);
    panel->insertPresetButton(true, 1, gs("Nowhere"), new LabelMod("Zed"), true, true, false);
    EXPECT_EQ(shownTitles(1),
              (std::vector<std::string>{"# Favorites", "# Mine", "alpha", "BETA", "Delta", "Aaa", "Zed"}));
    // The five are alpha, BETA, Delta, Aaa and Zed. A section runs from its header to the next
    // header or the end of the tab.
    EXPECT_EQ(panel->modsOfTab(1, gs("Mine")).count, 5);
    // "Zed" follows the section's rows, so it is one of them now.
    panel->clearSection(1, gs("Mine"));
    EXPECT_EQ(shownTitles(1), (std::vector<std::string>{"# Favorites"}));
    // The two headers remain in the list; "Mine" is only hidden.
    EXPECT_EQ(panel->findTab(1)->items.count, 2);
}

TEST_F(DMToolPanelTest, ARowPressedWhileItsTabIsClearedLivesUntilTheNextTabClick)
{
    DMPanelItemListButton* file = panel->addFileButton(2, DMString("/photos/a.png"));
    panel->setCurrentTab(2);
    show();
    QPointer<DMPanelItemListButton> alive(file);
    QSignalSpy opened(panel, &DMToolPanel::fileButtonClicked);
    // Clears the tab from inside the row's own press and then fills it again, as happens when a
    // click on an entry replaces the listing.
    QObject::connect(panel, &DMToolPanel::fileButtonClicked, panel, [this] {
        panel->clearTab(2);
        panel->addFileButton(2, DMString("/photos/b.png"));
    });
    press(file, QPoint(40, 18));
    ASSERT_EQ(opened.size(), 1);
    // The reported path is still that of the pressed row, although the tab now holds another file.
    EXPECT_EQ(opened[0][0].value<DMString>(), DMString("/photos/a.png"));
    QApplication::processEvents();
    EXPECT_FALSE(alive.isNull());
    // The row has left the tab but waits in retiredItems, so its release event still reaches a
    // living widget. Running the event loop does not free it.
    EXPECT_EQ(panel->retiredItems.count, 1);
    // A tab click comes from a tab button and not from a retired row, so the waiting rows can be
    // deleted then.
    tabButton(0)->click();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(panel->retiredItems.count, 0);
}

TEST_F(DMToolPanelTest, HoverReportsTheModAndEndsOnceAndNothingWhenOff)
{
    DMPanelItemListButton* plussed = row(0, "Plussed", true);
    show();
    paint(plussed);
    QSignalSpy hovers(panel, &DMToolPanel::imageModHovered);
    // Over the body of a row with a plus, the report carries the row's mod and append false.
    moveTo(plussed, QPoint(60, 18));
    ASSERT_EQ(hovers.size(), 1);
    EXPECT_EQ(hovers[0][0].value<ImageMod*>(), plussed->mod);
    EXPECT_FALSE(hovers[0][1].toBool());
    // Moving onto the plus sends a second report for the same mod, because the append flag has
    // changed.
    moveTo(plussed, QPoint(plussed->width() - 4, 18));
    ASSERT_EQ(hovers.size(), 2);
    EXPECT_TRUE(hovers[1][1].toBool());
    // The first call reports a null mod to end the hover. The second finds no hover open and
    // reports nothing, so the count is 3 and not 4.
    panel->closeHover();
    panel->closeHover();
    ASSERT_EQ(hovers.size(), 3);
    EXPECT_EQ(hovers[2][0].value<ImageMod*>(), nullptr);

    // With previews off, neither the move nor closeHover() reports anything.
    panel->hoverPreviewsEnabled = false;
    moveTo(plussed, QPoint(60, 18));
    panel->closeHover();
    EXPECT_EQ(hovers.size(), 3);
}

TEST_F(DMToolPanelTest, TheSectionMenuExpandsAndBringsTheSectionToTheTop)
{
    for (const char* section : {"One", "Two", "Three"}) {
        panel->addHeader(0, gs(section), true, gs(""));
        // Twelve rows a section put "Two" far down the content and leave enough below it for its
        // header to reach the top of the view.
        for (int i = 0; i < 12; ++i)
            row(0, section);
    }
    show();
    panel->setSectionCollapsed(0, gs("Two"), true);
    // "One" takes index 0 and its rows 1 to 12, so the second header is item 13.
    auto* two = qobject_cast<DMPanelItemHeader*>(panel->findTab(0)->items.items[13]);
    ASSERT_NE(two, nullptr);
    panel->sectionMenu->actions()[1]->trigger();
    EXPECT_FALSE(two->collapsed);
    // Content moved up by the header's own y puts that header at the top edge.
    EXPECT_EQ(panel->content->y(), -two->y());
    // Makes sure the jump was a real one: with the header near the top already, the check above
    // would prove little.
    EXPECT_GT(two->y(), 400);
    EXPECT_EQ(panel->collapsedSections(0).count, 0);
}

TEST_F(DMToolPanelTest, QueriesFollowTheSections)
{
    panel->addBigButton(0, 0, gs("Crop"), false, true);
    row(0, "Loose");
    panel->addHeader(0, gs("Favorites"), true, gs(""));
    panel->addHeader(0, gs("Basics"), true, gs(""));
    DMPanelItemListButton* a = row(0, "A");
    panel->addBigButton(0, 1, gs("Between"), false, true);
    row(0, "B");
    panel->addToFavorites(a);
    panel->setSectionCollapsed(0, gs("Basics"), true);
    const GrowArray<PanelSection> sections = panel->sectionsOfTab(0);
    // "Crop" and "Loose" stand above the first header, so they belong to no section, and only the
    // two headers count.
    ASSERT_EQ(sections.count, 2);
    EXPECT_EQ(sections.items[0].name, gs("Favorites"));
    ASSERT_EQ(sections.items[0].mods.count, 1);
    // The favourites section lists the source row's mod, not something made for the copy.
    EXPECT_EQ(sections.items[0].mods.items[0], a->mod);
    EXPECT_FALSE(sections.items[1].expanded);
    // A and B. The big button between them has no mod and does not end the section, and a
    // collapsed section still lists its mods.
    EXPECT_EQ(sections.items[1].mods.count, 2);
    // An empty section name means the whole tab: Loose, the favourite copy of A, A itself and B.
    EXPECT_EQ(panel->modsOfTab(0, gs("")).count, 4);
    EXPECT_EQ(panel->modsOfTab(0, gs("Basics")).count, 2);
    EXPECT_EQ(panel->findTab(7), panel->findTab(0)) << "an unknown id names the first tab";

    // A panel without tabs has no first tab to fall back on, so lookups and additions give null
    // and queries give empty lists.
    DMToolPanel empty(nullptr);
    EXPECT_EQ(empty.findTab(0), nullptr);
    EXPECT_EQ(empty.addModButton(false, 0, a->mod, false, false), nullptr);
    EXPECT_EQ(empty.modsOfTab(0, gs("")).count, 0);
    bool ran = false;
    EXPECT_EQ(empty.addActionButton(0, [&ran](bool) { ran = true; }, gs("X"), false, false), nullptr);
}

TEST_F(DMToolPanelTest, BigButtonsReportAppendAndActionButtonsRunTheirCallback)
{
    // This button has a plus, so its body should report append as false and its plus as true, the
    // rule that list rows follow.
    DMPanelItemBigButton* command = panel->addBigButton(0, 2, gs("Quicklook"), true, false);
    std::vector<bool> runs;
    DMPanelItemBigButton* action =
        panel->addActionButton(0, [&runs](bool append) { runs.push_back(append); }, gs("Act"), false, true);
    show();
    EXPECT_EQ(command->height(), 56);
    EXPECT_EQ(action->height(), 43);
    QSignalSpy commands(panel, &DMToolPanel::comIDButtonClicked);
    paint(command);
    moveTo(command, QPoint(40, 20));
    press(command, QPoint(40, 20));
    // plusRect is set by the paint() above. The pointer is moved there first so that the press
    // counts as over the plus.
    moveTo(command, command->plusRect.center());
    press(command, command->plusRect.center());
    ASSERT_EQ(commands.size(), 2);
    EXPECT_FALSE(commands[0][1].toBool());
    EXPECT_TRUE(commands[1][1].toBool());
    press(action, QPoint(40, 20));
    // The action button has no plus, so a press on its body appends, and the callback runs once.
    EXPECT_EQ(runs, std::vector<bool>{true});
}

}  // namespace
